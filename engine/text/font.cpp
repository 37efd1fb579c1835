/*
 * Finds font files, reads them into shared byte buffers and builds sized fonts from them.
 * FontSet::load() resolves and reads the three files and tries each one out in Font::fromData(),
 * so an unusable file shows up at load. Later chain() asks face() for fonts, and face() builds
 * each size on first use from the bytes already held. FreeType and HarfBuzz read those bytes in
 * place, so each Font shares ownership of them and of the FreeType library.
 */
#include "engine/text/font.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/core/log.h"

#ifndef SLIME_FONT_DIR
#define SLIME_FONT_DIR ""
#endif

namespace engine::text {
namespace fs = std::filesystem;

namespace {

// A local static is built on first use, so a call from another file's static initialiser finds it
// ready.
fs::path& fontDirOverride() {
  static fs::path dir;
  return dir;
}

// One FreeType library for the process; every Font keeps it alive.
std::shared_ptr<FT_LibraryRec_> freetype() {
  // Held weakly, so the library is closed when the last Font goes and a later call opens a new
  // one.
  static std::weak_ptr<FT_LibraryRec_> shared;
  if (auto lib = shared.lock()) return lib;
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) {
    log::error("FreeType could not be initialised");
    return nullptr;
  }
  std::shared_ptr<FT_LibraryRec_> lib(raw, [](FT_Library l) { FT_Done_FreeType(l); });
  shared = lib;
  return lib;
}

// Starts at 1 because 0 is the id of a Font not yet filled in.
std::atomic<std::uint32_t> nextFontId{1};

std::shared_ptr<const std::vector<unsigned char>> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<std::vector<unsigned char>>(
      std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as unreadable, so callers need one null check for both cases.
  if (bytes->empty()) return nullptr;
  return bytes;
}

std::string joinPaths(const std::vector<fs::path>& paths) {
  std::string s;
  for (const auto& p : paths) {
    if (!s.empty()) s += ", ";
    s += p.string();
  }
  return s;
}

}  // namespace

void setFontDirectory(const fs::path& dir) { fontDirOverride() = dir; }

std::vector<fs::path> fontSearchPaths() {
  std::vector<fs::path> paths;
  if (!fontDirOverride().empty()) paths.push_back(fontDirOverride());
  // An empty variable counts as unset; an empty folder joined with a file name would look in the
  // working directory.
  if (const char* env = std::getenv("SLIME_FONT_DIR"); env && *env) paths.emplace_back(env);
  if (std::string_view(SLIME_FONT_DIR).size() > 0) paths.emplace_back(SLIME_FONT_DIR);
  paths.emplace_back("/usr/share/fonts/truetype/dejavu");
  paths.emplace_back("/usr/share/fonts/truetype/material-design-icons-iconfont");
  return paths;
}

std::optional<fs::path> findFontFile(std::string_view fileName) {
  const fs::path name(fileName);
  std::error_code ec;
  // A name with a folder part is taken as a path and skips the search.
  if (name.has_parent_path()) {
    if (fs::is_regular_file(name, ec)) return name;
    return std::nullopt;
  }
  for (const auto& dir : fontSearchPaths()) {
    fs::path candidate = dir / name;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

struct Font::Impl {
  std::shared_ptr<FT_LibraryRec_> library;
  std::shared_ptr<const std::vector<unsigned char>> data;
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  // Members are destroyed only after this body, so the font bytes and the library are still there
  // when the face is closed.
  ~Impl() {
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
};

std::unique_ptr<Font> Font::load(const fs::path& file, int pixelSize) {
  auto data = readFile(file);
  if (!data) {
    log::errorf("Font file missing or unreadable: {}", file.string());
    return nullptr;
  }
  return fromData(std::move(data), pixelSize, file.filename().string());
}

std::unique_ptr<Font> Font::fromData(std::shared_ptr<const std::vector<unsigned char>> data,
                                     int pixelSize, std::string name) {
  if (!data || data->empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->library = freetype();
  if (!impl->library) return nullptr;
  impl->data = std::move(data);
  // FreeType does not copy the bytes, so impl->data has to be set first and outlive the face.
  if (FT_New_Memory_Face(impl->library.get(), impl->data->data(),
                         static_cast<FT_Long>(impl->data->size()), 0, &impl->face) != 0) {
    log::errorf("Font {} is not a font FreeType can read", name);
    return nullptr;
  }
  pixelSize = std::clamp(pixelSize, 1, 512);
  if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    log::errorf("Font {} cannot be sized to {} px", name, pixelSize);
    return nullptr;
  }
  // HarfBuzz reads the same bytes with its own OpenType tables (faster than calling FreeType
  // for every advance); advances are unhinted, matching the light hinting used to rasterise.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(impl->data->data()),
                                   static_cast<unsigned>(impl->data->size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  impl->hb = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  // The HarfBuzz face and font took their own references, so dropping these leaves impl->hb to
  // keep the chain alive.
  hb_blob_destroy(blob);
  // The scale is in 1/64 pixel, like FreeType's metrics: 16 px gives 1024, and an advance of 640
  // means 10 px.
  hb_font_set_scale(impl->hb, pixelSize * 64, pixelSize * 64);
  hb_font_set_ppem(impl->hb, static_cast<unsigned>(pixelSize), static_cast<unsigned>(pixelSize));
  std::unique_ptr<Font> font(new Font());
  const FT_Size_Metrics& m = impl->face->size->metrics;
  font->metrics_.ascender = static_cast<float>(m.ascender) / 64.0f;
  font->metrics_.descender = static_cast<float>(m.descender) / 64.0f;
  font->metrics_.lineGap = static_cast<float>(m.height) / 64.0f;
  font->impl_ = std::move(impl);
  // Each size gets its own id, so two sizes of one face do not share atlas keys.
  font->id_ = nextFontId++;
  font->pixelSize_ = pixelSize;
  font->name_ = std::move(name);
  return font;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::uint32_t Font::glyphIndex(char32_t cp) const { return FT_Get_Char_Index(impl_->face, cp); }

hb_font_t* Font::hbFont() const { return impl_->hb; }

bool Font::rasterize(std::uint32_t glyph, GlyphBitmap& out) const {
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0)
    return false;
  // This bitmap belongs to the face's glyph slot and is overwritten by the next load, so the
  // pixels are copied out.
  const FT_Bitmap& bm = face->glyph->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = face->glyph->bitmap_left;
  out.top = face->glyph->bitmap_top;
  out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  // Other pixel formats are refused, except for a blank glyph, whose empty bitmap is a valid
  // result.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return out.width * out.height == 0;
  for (int y = 0; y < out.height; ++y) {
    // pitch is the byte distance between rows, which can be more than the width.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < out.width; ++x) {
      // Mono rows hold eight pixels per byte, leftmost in the top bit: x = 10 reads byte 1 with
      // mask 0x20.
      std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_GRAY
                           ? row[x]
                           : static_cast<std::uint8_t>((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0);
      out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = v;
    }
  }
  return true;
}

FontSet::LoadResult FontSet::load(const Desc& desc) {
  LoadResult result;
  std::unique_ptr<FontSet> set(new FontSet());
  const std::string* files[3] = {&desc.regular, &desc.bold, &desc.icons};
  for (int i = 0; i < 3; ++i) {
    auto path = findFontFile(*files[i]);
    if (!path) {
      result.error = "Font file not found: " + *files[i] + " (looked in " + joinPaths(fontSearchPaths()) +
                     "; the build copies it from the Debian font packages)";
      log::error(result.error);
      return result;
    }
    set->data_[i] = readFile(*path);
    if (!set->data_[i]) {
      result.error = "Font file unreadable: " + path->string();
      log::error(result.error);
      return result;
    }
    set->names_[i] = path->filename().string();
    // Check that FreeType accepts it now rather than at the first label.
    if (!Font::fromData(set->data_[i], 16, set->names_[i])) {
      result.error = "Font file is not a usable font: " + path->string();
      log::error(result.error);
      return result;
    }
  }
  set->buffer_ = hb_buffer_create();
  result.fonts = std::move(set);
  return result;
}

FontSet::LoadResult FontSet::load() { return load(Desc{}); }

FontSet::~FontSet() {
  // Null when load() gave up before making the buffer.
  if (buffer_) hb_buffer_destroy(buffer_);
}

Font& FontSet::face(int faceIndex, int pixelSize) {
  faceIndex = std::clamp(faceIndex, 0, 2);
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto& slot = sizes_[faceIndex][pixelSize];
  if (!slot) slot = Font::fromData(data_[faceIndex], pixelSize, names_[faceIndex]);
  // The data was checked at load, so a failure here means FreeType ran out of memory.
  if (!slot) {
    log::errorf("Font {} could not be made at {} px", names_[faceIndex], pixelSize);
    std::abort();
  }
  return *slot;
}

const std::vector<Font*>& FontSet::chain(FontWeight weight, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  const int w = weight == FontWeight::Bold ? 1 : 0;
  // Keyed by the clamped size, so 600 and 512 share one chain. The raw pointers stay good because
  // sizes_ owns the fonts and drops none while the set lives.
  auto& c = chains_[{w, pixelSize}];
  if (c.empty()) {
    if (w == 0) c = {&face(0, pixelSize), &face(1, pixelSize), &face(2, pixelSize)};
    else c = {&face(1, pixelSize), &face(0, pixelSize), &face(2, pixelSize)};
  }
  return c;
}

}  // namespace engine::text
