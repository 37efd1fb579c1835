#pragma once
// The glyph atlas: 8-bit coverage pages packed in shelves, filled on demand. Pages never move
// or grow, so a glyph's place stays valid; a full page opens a new one. Each page keeps a dirty
// rectangle that the renderer uploads and then clears.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::text {

class Font;

/// A rectangle of pixels in an atlas page.
struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

/// One glyph's place in the atlas.
struct AtlasGlyph {
  int page = 0;       // page index
  AtlasRect rect;     // pixels within the page (empty for blank glyphs such as a space)
  int left = 0;       // pen position to the bitmap's left edge, pixels
  int top = 0;        // baseline to the bitmap's top edge, pixels (y up)
};

/// One page: a square alpha bitmap and the region changed since the last upload.
struct AtlasPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height coverage, rows top down
  bool dirty = true;                 // true when dirtyRect needs uploading
  AtlasRect dirtyRect;               // union of changes since clearDirty
};

/// Packs rasterised glyphs of any Font into pages. Main thread only.
class GlyphAtlas {
 public:
  struct Desc {
    int pageSize = 1024;  // width and height of each page, pixels
    int padding = 1;      // empty pixels around each glyph (no bleeding under filtering)
    int maxPages = 8;     // pages beyond this are refused (glyph then not drawn, logged once)
  };
  GlyphAtlas();
  explicit GlyphAtlas(const Desc& desc);

  /// The glyph's place, rasterising it on first use; null when the atlas is full or
  /// FreeType fails. The pointer stays valid until clear().
  const AtlasGlyph* glyph(const Font& font, std::uint32_t glyphIndex);
  /// A hollow box for code points no font has, sized for the font; same validity as glyph().
  const AtlasGlyph* fallbackBox(const Font& font);
  /// Horizontal advance of the fallback box, pixels.
  static float fallbackBoxAdvance(int pixelSize);
  /// A 2 x 2 block of full coverage on page 0 (for solid quads: carets, underlines).
  AtlasRect solidRect() const { return solid_; }

  /// Stores a coverage bitmap under a key; null when it does not fit any page.
  const AtlasGlyph* insert(std::uint64_t key, int width, int height, const std::uint8_t* alpha,
                           int left, int top);

  int pageCount() const { return static_cast<int>(pages_.size()); }
  const AtlasPage& page(int index) const { return pages_[static_cast<size_t>(index)].page; }
  /// Marks a page as uploaded.
  void clearDirty(int index);
  /// Changes on every added glyph or page (cheap "anything new?" check for the renderer).
  std::uint64_t generation() const { return generation_; }
  /// Number of glyphs stored.
  size_t glyphCount() const { return glyphs_.size(); }
  /// Drops every glyph and page (places handed out before become invalid).
  void clear();

 private:
  struct Shelf { int y, height, x; };
  struct Page { AtlasPage page; std::vector<Shelf> shelves; int bottom = 0; };
  bool place(Page& p, int w, int h, int& x, int& y);
  void addPage();
  Desc desc_;
  std::vector<Page> pages_;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  AtlasRect solid_;
  std::uint64_t generation_ = 0;
  bool warnedFull_ = false;
};

}  // namespace engine::text
