/*
 * Looks up or creates the atlas place of a glyph. glyph() and fallbackBox() search for their key
 * first, and on a miss they produce a coverage bitmap and hand it to insert(). That tries the
 * pages in order through place(), adds a page when none has room, copies the pixels and widens the
 * page's dirty rectangle. Space is not given back until clear() starts over with one page and the
 * solid block.
 */
#include "engine/text/atlas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/text/font.h"

namespace engine::text {
namespace {

// The font id fills the high 32 bits and the glyph index the low 32: font 2, glyph 5 gives
// 0x0000000200000005.
std::uint64_t glyphKey(std::uint32_t fontId, std::uint32_t glyph) {
  return (static_cast<std::uint64_t>(fontId) << 32) | glyph;
}

// Fallback boxes are keyed by pixel size in a range no font id reaches.
std::uint64_t boxKey(int pixelSize) { return glyphKey(0xFFFFFFFFu, static_cast<std::uint32_t>(pixelSize)); }

void unite(AtlasRect& r, const AtlasRect& add) {
  // An empty rectangle has no position worth keeping, so it must not pull the union towards 0,0.
  if (r.empty()) { r = add; return; }
  const int x0 = std::min(r.x, add.x), y0 = std::min(r.y, add.y);
  const int x1 = std::max(r.x + r.width, add.x + add.width);
  const int y1 = std::max(r.y + r.height, add.y + add.height);
  r = {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

GlyphAtlas::GlyphAtlas() : GlyphAtlas(Desc{}) {}

GlyphAtlas::GlyphAtlas(const Desc& desc) : desc_(desc) {
  desc_.pageSize = std::clamp(desc_.pageSize, 16, 8192);
  desc_.padding = std::clamp(desc_.padding, 0, 8);
  desc_.maxPages = std::max(desc_.maxPages, 1);
  clear();
}

void GlyphAtlas::clear() {
  pages_.clear();
  glyphs_.clear();
  warnedFull_ = false;
  addPage();
  const std::uint8_t full[4] = {255, 255, 255, 255};
  // The first insert after the new page, so the block lands on page 0; with padding 1 its rect is
  // {1, 1, 2, 2}.
  if (const AtlasGlyph* g = insert(~std::uint64_t{0}, 2, 2, full, 0, 0)) solid_ = g->rect;
  ++generation_;
}

void GlyphAtlas::addPage() {
  Page p;
  p.page.width = p.page.height = desc_.pageSize;
  p.page.pixels.assign(static_cast<size_t>(desc_.pageSize) * static_cast<size_t>(desc_.pageSize), 0);
  p.page.dirty = true;
  p.page.dirtyRect = {0, 0, desc_.pageSize, desc_.pageSize};  // a new page is uploaded whole
  pages_.push_back(std::move(p));
  ++generation_;
}

void GlyphAtlas::clearDirty(int index) {
  if (index < 0 || index >= pageCount()) return;
  auto& page = pages_[static_cast<size_t>(index)].page;
  page.dirty = false;
  page.dirtyRect = {};
}

// Shelf packing: use the lowest shelf that is tall enough without wasting more than a third
// of its height, else open a new shelf at the bottom.
bool GlyphAtlas::place(Page& p, int w, int h, int& x, int& y) {
  const int size = desc_.pageSize;
  Shelf* best = nullptr;
  for (auto& s : p.shelves) {
    // For h = 12, shelves 12 to 18 pixels tall qualify (12 + 4 + 2); the constant 2 gives small
    // glyphs some slack.
    if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= size) {
      if (!best || s.height < best->height) best = &s;
    }
  }
  if (!best) {
    if (p.bottom + h > size || w > size) return false;
    p.shelves.push_back({p.bottom, h, 0});
    p.bottom += h;
    best = &p.shelves.back();
  }
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

const AtlasGlyph* GlyphAtlas::insert(std::uint64_t key, int width, int height, const std::uint8_t* alpha,
                                     int left, int top) {
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  AtlasGlyph g;
  g.left = left;
  g.top = top;
  // A blank glyph takes no page space but is still stored, so the next lookup finds it without
  // rasterising.
  if (width > 0 && height > 0) {
    const int pad = desc_.padding;
    const int w = width + 2 * pad, h = height + 2 * pad;
    int x = 0, y = 0, pageIndex = -1;
    for (int i = 0; i < pageCount() && pageIndex < 0; ++i)
      if (place(pages_[static_cast<size_t>(i)], w, h, x, y)) pageIndex = i;
    if (pageIndex < 0 && pageCount() < desc_.maxPages && w <= desc_.pageSize && h <= desc_.pageSize) {
      addPage();
      if (place(pages_.back(), w, h, x, y)) pageIndex = pageCount() - 1;
    }
    // Nothing is stored for a refused glyph, so a later call tries again; the warning stays off
    // until clear().
    if (pageIndex < 0) {
      if (!warnedFull_) {
        log::warningf("Glyph atlas full ({} pages of {} px): a {}x{} glyph is not drawn", pageCount(),
                      desc_.pageSize, width, height);
        warnedFull_ = true;
      }
      return nullptr;
    }
    // Taken only now, since addPage() can reallocate pages_ and leave an earlier reference
    // dangling.
    AtlasPage& page = pages_[static_cast<size_t>(pageIndex)].page;
    for (int row = 0; row < height; ++row) {
      std::copy_n(alpha + static_cast<size_t>(row) * static_cast<size_t>(width), width,
                  page.pixels.begin() + static_cast<std::ptrdiff_t>(y + pad + row) * page.width + x + pad);
    }
    g.page = pageIndex;
    g.rect = {x + pad, y + pad, width, height};
    unite(page.dirtyRect, {x, y, w, h});
    page.dirty = true;
  }
  ++generation_;
  // Map nodes do not move on a rehash, so the returned pointer survives later inserts.
  return &glyphs_.emplace(key, g).first->second;
}

const AtlasGlyph* GlyphAtlas::glyph(const Font& font, std::uint32_t glyphIndex) {
  const std::uint64_t key = glyphKey(font.id(), glyphIndex);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  GlyphBitmap bm;
  if (!font.rasterize(glyphIndex, bm)) return nullptr;
  return insert(key, bm.width, bm.height, bm.alpha.data(), bm.left, bm.top);
}

float GlyphAtlas::fallbackBoxAdvance(int pixelSize) {
  return std::round(static_cast<float>(pixelSize) * 0.6f);
}

const AtlasGlyph* GlyphAtlas::fallbackBox(const Font& font) {
  const int px = font.pixelSize();
  const std::uint64_t key = boxKey(px);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  // At 16 px the box is 7 by 11 with a stroke of 1, the advance rounds to 10, and left becomes 2
  // (1.5 rounded away from zero).
  const int w = std::max(3, static_cast<int>(std::lround(px * 0.45f)));
  const int h = std::max(4, static_cast<int>(std::lround(px * 0.7f)));
  const int t = std::max(1, px / 14);  // stroke width
  std::vector<std::uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < t || y < t || x >= w - t || y >= h - t) alpha[static_cast<size_t>(y * w + x)] = 255;
  const int left = static_cast<int>(std::lround((fallbackBoxAdvance(px) - static_cast<float>(w)) / 2));
  // top equals the height, so the box stands on the baseline.
  return insert(key, w, h, alpha.data(), left, h);
}

}  // namespace engine::text
