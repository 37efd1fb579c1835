// Renders a sample of labels (Latin, Hebrew and Arabic in visual order, icons, a missing glyph,
// wrapping, ellipsis) into a PNG in the build folder, to be looked at.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/text/bidi.h"
#include "engine/text/icons.h"
#include "engine/text/layout.h"
#include "text_fixture.h"

namespace engine::text {
namespace {

// An RGBA image in memory, stored row by row with four bytes per pixel. Drawing outside its edges
// is ignored, so callers need not clip.
struct Canvas {
  int width, height;
  std::vector<std::uint8_t> rgba;
  Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w * h * 4)) {
    // Fills with an opaque pale colour. Later drawing changes only the three colour bytes, so
    // alpha stays 255 throughout.
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = 244; rgba[i + 1] = 240; rgba[i + 2] = 248; rgba[i + 3] = 255;
    }
  }
  // Draws a border one pixel wide just inside the box. right() and bottom() are exclusive: a box
  // at x 20 with width 860 gets its last column at 879.
  void frame(const TextRect& r) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      put(x, static_cast<int>(r.y), 200, 190, 215);
      put(x, static_cast<int>(r.bottom()) - 1, 200, 190, 215);
    }
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y) {
      put(static_cast<int>(r.x), y, 200, 190, 215);
      put(static_cast<int>(r.right()) - 1, y, 200, 190, 215);
    }
  }
  void put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
    p[0] = r; p[1] = g; p[2] = b;
  }
  // Nearest-texel blend of each quad; quads are pixel aligned, so this is exact.
  void draw(const TextLayout& l, const GlyphAtlas& atlas) {
    for (const auto& q : l.quads) {
      // Looked up per quad, because glyphs of one text may lie on different atlas pages.
      const AtlasPage& page = atlas.page(q.page);
      const int x0 = static_cast<int>(q.x0), y0 = static_cast<int>(q.y0);
      const int x1 = static_cast<int>(q.x1), y1 = static_cast<int>(q.y1);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          // The added 0.5 samples at the pixel's centre. For a quad showing texels 30 to 40 at
          // full size, pixel 0 reads 30.5 and lands in texel 30; exactly 30 could round down into
          // the neighbour. The division is never by zero, as a quad without width skips the loop.
          const float u = q.u0 + (q.u1 - q.u0) * (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(x1 - x0);
          const float v = q.v0 + (q.v1 - q.v0) * (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(y1 - y0);
          // Keeps rounding at the page's edge from indexing outside the pixel array.
          const int tx = std::clamp(static_cast<int>(u * static_cast<float>(page.width)), 0, page.width - 1);
          const int ty = std::clamp(static_cast<int>(v * static_cast<float>(page.height)), 0, page.height - 1);
          // Coverage from the atlas, scaled from 0..255 to 0..1 and multiplied by the text
          // colour's own alpha.
          const float a = static_cast<float>(page.pixels[static_cast<size_t>(ty * page.width + tx)]) / 255.0f * q.color.a;
          auto* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
          const float c[3] = {q.color.r, q.color.g, q.color.b};
          // Mixes old and new colour by coverage. A red of 0.16 over 244 gives 41 at full coverage
          // and about 142 at half.
          for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1 - a) + c[k] * 255.0f * a));
        }
    }
  }
  bool writePng(const std::filesystem::path& file) const {
    FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) return false;
    // No error handlers are passed, so libpng uses its own, which report a fatal error by jumping
    // to the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 when first reached and nonzero after a libpng error. It has to precede the writing
    // calls. The file and both structs are set before it and not changed until cleanup, so their
    // values still hold after a jump.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    // Eight bits per channel in RGBA order matches the layout of rgba, so rows can be written
    // without conversion.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y * width * 4)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
  }
};

// Lays out every item with one shared atlas, paints them on one canvas and saves the picture. The
// automatic checks are that the file can be written and that enough dark text appears.
TEST(SampleRender, WritesAPngOfMixedScripts) {
  GlyphAtlas atlas;
  // Tall enough for the lowest box, which ends at 720 + 90 = 810.
  Canvas canvas(900, 830);
  const ColorRGBA ink{0.16f, 0.12f, 0.22f, 1};
  const ColorRGBA accent{0.55f, 0.25f, 0.75f, 1};
  struct Item { std::string text; TextStyle style; TextRect box; };
  auto style = [&](float size, ColorRGBA color, HAlign h = HAlign::Left, bool bold = false) {
    TextStyle s;
    s.size = size;
    s.color = color;
    s.hAlign = h;
    s.vAlign = VAlign::Middle;
    s.weight = bold ? FontWeight::Bold : FontWeight::Regular;
    return s;
  };
  TextStyle wrapped = style(26, ink, HAlign::Center);
  wrapped.wrap = true;
  // Wrapping stays off here, so the text ends in an ellipsis at the box's right edge instead of
  // moving to a second line.
  TextStyle cut = style(30, ink);
  cut.ellipsis = true;
  const std::string coins = icons::utf8(icons::kCoins);
  std::vector<Item> items = {
      {"Slime toy \xE2\x80\x94 My Slimes", style(44, ink, HAlign::Left, true), {20, 10, 860, 70}},
      // "Shalom olam" and "marhaban bialalam 2024", reordered to visual order.
      {ReorderToVisual("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"),
       style(40, ink, HAlign::Right), {20, 90, 860, 64}},
      {ReorderToVisual("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 2024"),
       style(40, ink, HAlign::Right), {20, 160, 860, 64}},
      {ReorderToVisual("Slime \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 123 toy!"),
       style(36, ink), {20, 230, 860, 60}},
      {icons::utf8(icons::kSettings) + " " + icons::utf8(icons::kHome) + " " + icons::utf8(icons::kCamera) +
           " " + icons::utf8(icons::kShare) + " " + icons::utf8(icons::kRecord) + " " + icons::utf8(icons::kStar) +
           " " + icons::utf8(icons::kLock) + " " + icons::utf8(icons::kDelete) + " " + icons::utf8(icons::kAdd) +
           " " + icons::utf8(icons::kClose) + " " + coins + " 12,500",
       style(44, accent), {20, 296, 860, 70}},
      {"Missing glyph: [\u4E00] bad UTF-8: [\xC3\x28]", style(30, ink), {20, 372, 860, 50}},
      {"A long label wraps inside its element and is centred line by line, never outside it.",
       wrapped, {200, 430, 500, 130}},
      {"This label is far too long for its box and ends with an ellipsis", cut, {20, 580, 520, 50}},
      {"Clipped label that runs past the right edge of its box", style(30, accent), {20, 650, 420, 50}},
      // Pointed Hebrew "shalom" and vowelled Arabic "marhaban", bold, with their marks.
      {ReorderToVisual("\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D  "
                       "\xD9\x85\xD9\x8E\xD8\xB1\xD9\x92\xD8\xAD\xD9\x8E\xD8\xA8\xD9\x8B\xD8\xA7"),
       style(44, ink, HAlign::Center, true), {20, 720, 860, 90}},
  };
  for (const auto& item : items) {
    // The frame goes first so that text blends over it. layoutText fills the atlas before draw
    // starts to read its pages.
    canvas.frame(item.box);
    canvas.draw(layoutText(item.text, item.style, item.box, testFonts(), atlas), atlas);
  }
  const auto dir = std::filesystem::path(SLIME_BINARY_DIR) / "test-output";
  // fopen does not create folders, so the folder must exist before the file is written. An
  // existing one is no error.
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(canvas.writePng(dir / "text_sample.png"));
  size_t inked = 0;
  // Counts pixels by their red byte. Background (244), frame (200) and full accent colour (140)
  // all stay above 120, so only ink-coloured text with more than about 61 percent coverage counts.
  for (size_t i = 0; i < canvas.rgba.size(); i += 4) inked += canvas.rgba[i] < 120;
  EXPECT_GT(inked, 5000u);
}

}  // namespace
}  // namespace engine::text
