/*
 * Exercises GlyphAtlas in two ways: insert stores pixels the caller supplies, while glyph and
 * fallbackBox take theirs from a font. Each returned entry gives a page index and a rectangle,
 * which the tests follow into page() to check position, dirty state and stored bytes. Every test
 * builds its own atlas, so page limits, dirty flags and the generation counter do not carry over.
 */
#include "engine/text/atlas.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/core/log.h"
#include "text_fixture.h"

namespace engine::text {
namespace {

// Strict comparisons let rectangles share an edge: x 0 with width 5 and x 5 give 5 < 5, so they do
// not overlap.
bool overlaps(const AtlasRect& a, const AtlasRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(GlyphAtlas, ShelfPackingNeverOverlapsAndOpensPages) {
  GlyphAtlas atlas({.pageSize = 128, .padding = 1, .maxPages = 16});
  // The fixed seed repeats the same sizes on each run, so a failing index can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(1, 30);
  struct Placed { int page; AtlasRect padded; std::uint8_t value; };
  std::vector<Placed> placed;
  for (int i = 0; i < 300; ++i) {
    const int w = size(rng), h = size(rng);
    // Values run from 1 to 250 and are never 0, so a glyph differs from blank texels. They repeat
    // after 250 glyphs: 0 and 250 both get 1.
    const auto value = static_cast<std::uint8_t>(1 + i % 250);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h), value);
    const AtlasGlyph* g = atlas.insert(static_cast<std::uint64_t>(i), w, h, pixels.data(), 0, 0);
    ASSERT_NE(g, nullptr) << i;
    ASSERT_EQ(g->rect.width, w);
    ASSERT_EQ(g->rect.height, h);
    const AtlasPage& page = atlas.page(g->page);
    ASSERT_GE(g->rect.x, 1);
    ASSERT_GE(g->rect.y, 1);
    ASSERT_LE(g->rect.x + w + 1, page.width);
    ASSERT_LE(g->rect.y + h + 1, page.height);
    // Grows the rectangle by the padding on each side: a 10x5 glyph at (1, 1) is kept as 12x7 at
    // (0, 0). Neighbours may not share padding, which leaves at least two texels between glyphs.
    placed.push_back({g->page, {g->rect.x - 1, g->rect.y - 1, w + 2, h + 2}, value});
  }
  EXPECT_GT(atlas.pageCount(), 1);
  for (size_t a = 0; a < placed.size(); ++a)
    for (size_t b = a + 1; b < placed.size(); ++b)
      if (placed[a].page == placed[b].page) {
        ASSERT_FALSE(overlaps(placed[a].padded, placed[b].padded)) << a << " and " << b;
      }
  // Every glyph's pixels are still its own (nothing written over it later).
  for (size_t i = 0; i < placed.size(); ++i) {
    const AtlasPage& page = atlas.page(placed[i].page);
    const AtlasRect& r = placed[i].padded;
    // Checks the first and last texel of the glyph itself. With padded x 0 and width 12 the glyph
    // covers columns 1 to 10, hence + 1 and - 2.
    EXPECT_EQ(page.pixels[static_cast<size_t>((r.y + 1) * page.width + r.x + 1)], placed[i].value) << i;
    EXPECT_EQ(page.pixels[static_cast<size_t>((r.y + r.height - 2) * page.width + r.x + r.width - 2)],
              placed[i].value) << i;
  }
}

TEST(GlyphAtlas, DirtyRegionCoversNewGlyphsUntilCleared) {
  GlyphAtlas atlas({.pageSize = 256});
  EXPECT_TRUE(atlas.page(0).dirty);
  atlas.clearDirty(0);
  EXPECT_FALSE(atlas.page(0).dirty);
  const auto before = atlas.generation();
  const std::uint8_t px[12] = {};
  const AtlasGlyph* g = atlas.insert(42, 4, 3, px, 0, 0);
  ASSERT_NE(g, nullptr);
  const AtlasRect d = atlas.page(0).dirtyRect;
  EXPECT_TRUE(atlas.page(0).dirty);
  // The dirty area has to contain the glyph but may be larger, so padding around it is allowed.
  EXPECT_LE(d.x, g->rect.x);
  EXPECT_LE(d.y, g->rect.y);
  EXPECT_GE(d.x + d.width, g->rect.x + 4);
  EXPECT_GE(d.y + d.height, g->rect.y + 3);
  EXPECT_GT(atlas.generation(), before);
  // The same key again is served from the atlas and changes nothing.
  atlas.clearDirty(0);
  EXPECT_EQ(atlas.insert(42, 4, 3, px, 0, 0), g);
  EXPECT_FALSE(atlas.page(0).dirty);
}

TEST(GlyphAtlas, FullAtlasRefusesWithOneWarning) {
  GlyphAtlas atlas({.pageSize = 32, .padding = 0, .maxPages = 1});
  std::vector<std::uint8_t> px(20 * 20, 255);
  log::Capture capture;
  EXPECT_NE(atlas.insert(1, 20, 20, px.data(), 0, 0), nullptr);
  // A second 20x20 glyph cannot go beside or below the first, since 20 + 20 exceeds the 32 texel
  // page and maxPages forbids another.
  EXPECT_EQ(atlas.insert(2, 20, 20, px.data(), 0, 0), nullptr);
  EXPECT_EQ(atlas.insert(3, 20, 20, px.data(), 0, 0), nullptr);
  // Larger than a whole page. The buffer holds only 20x20 bytes, so the refusal has to come before
  // any pixel is read.
  EXPECT_EQ(atlas.insert(4, 64, 64, px.data(), 0, 0), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains(log::Level::Warning, "Glyph atlas full"));
}

TEST(GlyphAtlas, RasterisesFontGlyphsOnceAndDrawsABoxForMissingOnes) {
  GlyphAtlas atlas;
  Font& font = testFonts().face(0, 32);
  const size_t start = atlas.glyphCount();
  const AtlasGlyph* a = atlas.glyph(font, font.glyphIndex(U'A'));
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->rect.width, 10);
  EXPECT_GT(a->top, 15);  // capital letter stands on the baseline
  EXPECT_EQ(atlas.glyph(font, font.glyphIndex(U'A')), a);
  const AtlasGlyph* space = atlas.glyph(font, font.glyphIndex(U' '));
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(space->rect.empty());
  // Two new entries, the letter and the space: a blank glyph is stored too, and the repeated
  // request for the letter adds nothing.
  EXPECT_EQ(atlas.glyphCount(), start + 2);

  const AtlasGlyph* box = atlas.fallbackBox(font);
  ASSERT_NE(box, nullptr);
  const AtlasPage& page = atlas.page(box->page);
  auto at = [&](int x, int y) { return page.pixels[static_cast<size_t>((box->rect.y + y) * page.width + box->rect.x + x)]; };
  EXPECT_EQ(at(0, 0), 255);                                    // outline
  EXPECT_EQ(at(box->rect.width - 1, box->rect.height - 1), 255);
  EXPECT_EQ(at(box->rect.width / 2, box->rect.height / 2), 0);  // hollow
}

}  // namespace
}  // namespace engine::text
