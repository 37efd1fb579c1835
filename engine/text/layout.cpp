/*
 * Turns UTF-8 text into positioned glyph quads. Text is split into paragraphs; each is shaped into
 * a flat glyph list with a font picked per character, then cut into lines that are ranges over
 * that list. Lines are next dropped or shortened with an ellipsis, and only then measured and
 * aligned, since alignment needs the final widths. Cluster indices tie glyphs back to code points
 * for line cutting and caret stops. Measuring runs the same layout.
 */
#include "engine/text/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <hb.h>

#include "engine/text/utf8.h"

namespace engine::text {
namespace {

constexpr char32_t kEllipsis = 0x2026;
// Both markers are negative, so faces_[i] >= 0 means a real index into the font chain.
constexpr int kNoFont = -1;  // no face has the code point: drawn as a box
constexpr int kSkip = -2;    // control character: not drawn

// A positioned glyph of one paragraph, before line breaking.
struct Shaped {
  Font* font = nullptr;
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // index of its first code point in the paragraph
  float advance = 0, xOffset = 0, yOffset = 0;
  bool box = false;    // fallback box instead of a font glyph
  bool space = false;  // a break opportunity (its advance is dropped at a line end)
};

// end and width leave out trailing spaces, so centre and right alignment ignore them. width
// includes the ellipsis once one is added.
struct Line {
  size_t begin = 0, end = 0;  // glyph range in Paragraph::glyphs
  float width = 0;
  bool ellipsis = false;
};

// Tab and newline are in this range and would vanish in shaping, so layoutText replaces tabs and
// splits at newlines first.
bool isControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// Invisible code points such as the soft hyphen, joiners and variation selectors. Shaper::shape
// doesn't look them up in the fonts, so they can't show up as boxes.
bool isDefaultIgnorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isMark(char32_t c) {
  const auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// U+2007, the figure space, is left out because it forbids a break.
bool isBreakSpace(char32_t c) { return c == U' ' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007); }

// Text arrives in visual order, so joining scripts must not be joined again by the shaper:
// their contextual-form features are switched off (presentation forms are drawn as given).
const hb_feature_t kNoJoining[] = {
    {HB_TAG('i', 'n', 'i', 't'), 0, 0, ~0u}, {HB_TAG('m', 'e', 'd', 'i'), 0, 0, ~0u},
    {HB_TAG('f', 'i', 'n', 'a'), 0, 0, ~0u}, {HB_TAG('i', 's', 'o', 'l'), 0, 0, ~0u},
    {HB_TAG('m', 'e', 'd', '2'), 0, 0, ~0u}, {HB_TAG('f', 'i', 'n', '2'), 0, 0, ~0u},
    {HB_TAG('f', 'i', 'n', '3'), 0, 0, ~0u}, {HB_TAG('r', 'l', 'i', 'g'), 0, 0, ~0u},
};

// Keeps references to the font set and chain, so both must outlive it. The chain needs at least
// one font, because chain_[0] is used without a check. faces_ is scratch space reused by each
// call.
class Shaper {
 public:
  Shaper(FontSet& fonts, const std::vector<Font*>& chain) : fonts_(fonts), chain_(chain) {}

  // Shapes one paragraph (no line breaks inside) left to right with font fallback.
  void shape(std::u32string_view para, std::vector<Shaped>& out, bool& missing) {
    out.clear();
    const size_t n = para.size();
    faces_.assign(n, 0);
    // First pass: pick a face per code point. A mark stays in the font of the character before it
    // if that font has it, so the two are shaped together; otherwise it is looked up like other
    // characters, where the first font in chain order wins.
    for (size_t i = 0; i < n; ++i) {
      const char32_t c = para[i];
      int f = kNoFont;
      if (isControl(c)) {
        f = kSkip;
      } else if (isDefaultIgnorable(c) || (isMark(c) && i > 0 && faces_[i - 1] >= 0 &&
                                          chain_[static_cast<size_t>(faces_[i - 1])]->hasGlyph(c))) {
        f = i > 0 && faces_[i - 1] >= 0 ? faces_[i - 1] : 0;  // stays with its base character
      } else {
        for (size_t k = 0; k < chain_.size(); ++k)
          if (chain_[k]->hasGlyph(c)) { f = static_cast<int>(k); break; }
      }
      faces_[i] = f;
    }
    // Second pass: each stretch of equal faces is one run. Faces 0 0 1 0 give the runs [0,2),
    // [2,3) and [3,4). A kSkip run matches neither branch below and adds no glyphs.
    for (size_t start = 0; start < n;) {
      size_t end = start + 1;
      while (end < n && faces_[end] == faces_[start]) ++end;
      const int f = faces_[start];
      if (f == kNoFont) {
        // Set but never cleared here, so one flag collects the result over several paragraphs.
        missing = true;
        const float adv = GlyphAtlas::fallbackBoxAdvance(chain_[0]->pixelSize());
        for (size_t i = start; i < end; ++i) {
          Shaped s;
          s.font = chain_[0];
          s.cluster = static_cast<std::uint32_t>(i);
          s.advance = adv;
          s.box = true;
          out.push_back(s);
        }
      } else if (f >= 0) {
        // The last font of a chain with several is treated as the icon font; a lone font is shaped
        // as text.
        if (static_cast<size_t>(f) + 1 == chain_.size() && chain_.size() > 1) {
          placeIcons(para, start, end, chain_.back(), out);
        } else {
          shapeRun(para, start, end, chain_[static_cast<size_t>(f)], out);
        }
      }
      start = end;
    }
  }

 private:
  void shapeRun(std::u32string_view para, size_t start, size_t end, Font* font, std::vector<Shaped>& out) {
    hb_buffer_t* buf = fonts_.shapingBuffer();
    hb_buffer_clear_contents(buf);
    // The whole paragraph is passed with a sub-range, so HarfBuzz sees the neighbouring text and
    // returns clusters as paragraph indices, not run indices. Line breaking and caretStops rely on
    // that.
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(para.data()), static_cast<int>(para.size()),
                        static_cast<unsigned>(start), static_cast<int>(end - start));
    // Set before guessing: HarfBuzz fills in only properties that are still unset, so
    // right-to-left scripts keep this direction too.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    const bool joining = hb_script_get_horizontal_direction(hb_buffer_get_script(buf)) == HB_DIRECTION_RTL;
    hb_shape(font->hbFont(), buf, joining ? kNoJoining : nullptr,
             joining ? static_cast<unsigned>(std::size(kNoJoining)) : 0u);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned i = 0; i < count; ++i) {
      Shaped s;
      s.font = font;
      // After shaping, this field holds a glyph index, not a code point.
      s.glyph = info[i].codepoint;
      s.cluster = info[i].cluster;
      // Positions are in 1/64 pixel: an x_advance of 672 is 10.5 pixels.
      s.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
      s.xOffset = static_cast<float>(pos[i].x_offset) / 64.0f;
      s.yOffset = static_cast<float>(pos[i].y_offset) / 64.0f;
      s.space = s.cluster < para.size() && isBreakSpace(para[s.cluster]);
      out.push_back(s);
    }
  }

  // Icons need no shaping: one glyph per code point, each lowered from the em above the
  // baseline to sit centred on the text.
  static void placeIcons(std::u32string_view para, size_t start, size_t end, Font* font, std::vector<Shaped>& out) {
    // At 32 pixels this is 3.84, rounded to 4. The offset is negative because emit subtracts it
    // from a y that grows downwards.
    const float drop = std::round(0.12f * static_cast<float>(font->pixelSize()));
    for (size_t i = start; i < end; ++i) {
      Shaped s;
      s.font = font;
      s.glyph = font->glyphIndex(para[i]);
      s.cluster = static_cast<std::uint32_t>(i);
      s.advance = static_cast<float>(hb_font_get_glyph_h_advance(font->hbFont(), s.glyph)) / 64.0f;
      s.yOffset = -drop;
      out.push_back(s);
    }
  }

  FontSet& fonts_;
  const std::vector<Font*>& chain_;
  std::vector<int> faces_;
};

// Greedy line breaking at spaces; a word wider than the line is broken between clusters.
void breakLines(const std::vector<Shaped>& g, bool wrap, float maxWidth, std::vector<Line>& lines) {
  const size_t n = g.size();
  // Measures afresh, because the running width in the loop below may include spaces and part of a
  // word that moves to the next line.
  auto widthOf = [&](size_t b, size_t e) {
    while (e > b && g[e - 1].space) --e;  // trailing spaces do not count
    float w = 0;
    for (size_t i = b; i < e; ++i) w += g[i].advance;
    return std::pair{e, w};
  };
  // An empty paragraph still makes a line, so blank lines take up height.
  if (n == 0) { lines.push_back({}); return; }
  size_t start = 0;
  while (start < n) {
    float w = 0;
    size_t i = start, lastSpace = std::numeric_limits<size_t>::max();
    // Advance until a glyph overflows. A space never overflows, but its advance counts for the
    // word after it. The i > start test puts at least one glyph on each line, so a glyph wider
    // than the line can't stall the loop; 0.01 absorbs float rounding.
    for (; i < n; ++i) {
      if (g[i].space) {
        lastSpace = i;
      } else if (wrap && i > start && w + g[i].advance > maxWidth + 0.01f) {
        break;
      }
      w += g[i].advance;
    }
    size_t end = i, next = i;
    // i < n means an overflow. For "aa bb" with advances of 10 and a width of 45, the last b
    // overflows, the line ends at the space, index 2, and the next one starts at 3. A space at the
    // very start is no use as a break, since the line would be empty.
    if (i < n) {
      if (lastSpace != std::numeric_limits<size_t>::max() && lastSpace > start) {
        end = next = lastSpace;
      } else {
        while (end > start + 1 && g[end].cluster == g[end - 1].cluster) --end;  // keep clusters whole
        next = end;
      }
    }
    auto [trimmed, width] = widthOf(start, end);
    lines.push_back({start, trimmed, width, false});
    while (next < n && g[next].space && i < n) ++next;  // spaces at a wrap point vanish
    start = next;
  }
}

}  // namespace

TextLayout layoutText(std::string_view utf8, const TextStyle& style, const TextRect& box, FontSet& fonts,
                      GlyphAtlas& atlas) {
  TextLayout result;
  // 31.5 becomes 32, and 0 becomes 1.
  const int px = std::clamp(static_cast<int>(std::lround(style.size)), 1, 512);
  const std::vector<Font*>& chain = fonts.chain(style.weight, px);
  const FontMetrics m = chain[0]->metrics();
  // The floor of 1 keeps the division by lineAdvance below finite even with zero or negative
  // spacing.
  const float lineAdvance = std::max(1.0f, m.lineGap * std::max(0.0f, style.lineSpacing));
  const float lineHeight = m.ascender - m.descender;
  const bool limitWidth = box.width > 0;
  const bool limitHeight = box.height > 0;
  Shaper shaper(fonts, chain);

  // Shape each paragraph and break it into lines.
  std::u32string text = decodeUtf8(utf8);
  for (char32_t& c : text)
    if (c == U'\t') c = U' ';
  std::vector<std::vector<Shaped>> paragraphs;
  std::vector<std::pair<size_t, Line>> lines;  // paragraph index, line
  size_t start = 0;
  // Runs one step past the end so the last paragraph is flushed too. Text ending in a newline
  // therefore gets an empty last line, and empty text gives one line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\n' && text[i] != 0x2029) continue;
    size_t end = i;
    if (end > start && text[end - 1] == U'\r') --end;
    paragraphs.emplace_back();
    shaper.shape(std::u32string_view(text).substr(start, end - start), paragraphs.back(), result.missingGlyphs);
    std::vector<Line> paraLines;
    breakLines(paragraphs.back(), style.wrap && limitWidth, box.width, paraLines);
    for (const Line& l : paraLines) lines.emplace_back(paragraphs.size() - 1, l);
    start = i + 1;
  }

  // Drop lines beyond maxLines or, with an ellipsis, beyond the box height.
  size_t keep = lines.size();
  if (style.maxLines > 0) keep = std::min(keep, static_cast<size_t>(style.maxLines));
  if (style.ellipsis && limitHeight) {
    // Height 100, line height 32 and advance 40 give 1 + 1 = 2 lines, as a third would need 112.
    // At least one line is kept, however low the box.
    const size_t fit = box.height < lineHeight ? 1 : 1 + static_cast<size_t>((box.height - lineHeight) / lineAdvance);
    keep = std::min(keep, fit);
  }
  // Taken before the resize, after which the sizes match and the cut could no longer be seen.
  const bool cutLines = keep < lines.size();
  if (cutLines) {
    lines.resize(keep);
    result.truncated = true;
  }

  // Ellipsis on a line that is too wide or that ends before the dropped lines.
  float ellipsisWidth = 0;
  std::vector<Shaped> ellipsisShaped;
  // Shapes the ellipsis on first use only, so ellipsisWidth is added up once. A missing glyph for
  // it isn't reported in the result.
  auto shapeEllipsis = [&] {
    if (!ellipsisShaped.empty()) return;
    bool unused = false;
    shaper.shape(std::u32string_view(&kEllipsis, 1), ellipsisShaped, unused);
    for (const Shaped& s : ellipsisShaped) ellipsisWidth += s.advance;
  };
  if (style.ellipsis) {
    for (size_t li = 0; li < lines.size(); ++li) {
      auto& [pi, line] = lines[li];
      const bool last = li + 1 == lines.size();
      const bool tooWide = limitWidth && line.width > box.width + 0.01f;
      if (!tooWide && !(last && cutLines)) continue;
      shapeEllipsis();
      const auto& g = paragraphs[pi];
      // Removes spaces, and glyphs until the ellipsis fits. In a box of 100, a line of 104 with
      // advances of 8 and an ellipsis of 10 loses two glyphs: 88 + 10 = 98. If nothing fits, the
      // ellipsis stands alone.
      while (line.end > line.begin &&
             (g[line.end - 1].space || (limitWidth && line.width + ellipsisWidth > box.width + 0.01f))) {
        line.width -= g[line.end - 1].advance;
        --line.end;
        // Takes the rest of the cluster just cut, so a base letter isn't left without its accent.
        while (line.end > line.begin && g[line.end].cluster == g[line.end - 1].cluster) {
          line.width -= g[line.end - 1].advance;
          --line.end;
        }
      }
      line.width = std::max(0.0f, line.width) + ellipsisWidth;
      line.ellipsis = true;
      result.truncated = true;
    }
  }

  // Natural size and block placement.
  float maxWidth = 0;
  for (const auto& [pi, line] : lines) maxWidth = std::max(maxWidth, line.width);
  // Each paragraph gives a line and at least one is kept, so size() - 1 can't wrap around. Three
  // lines of 32 with an advance of 40 make 112.
  const float blockHeight = lineHeight + lineAdvance * static_cast<float>(lines.size() - 1);
  result.naturalSize = {maxWidth, blockHeight};
  result.lineCount = static_cast<int>(lines.size());
  const float areaWidth = limitWidth ? box.width : maxWidth;
  const float areaHeight = limitHeight ? box.height : blockHeight;
  float top = box.y;
  // A block taller than the box gets a negative offset and sticks out equally at both ends: 32 in
  // a box of 20 starts 6 pixels above it.
  if (style.vAlign == VAlign::Middle) top += (areaHeight - blockHeight) * 0.5f;
  if (style.vAlign == VAlign::Bottom) top += areaHeight - blockHeight;
  top = std::round(top);

  // An unlimited side gets the extreme float value, so the clip tests below need no special case.
  const float clipX0 = limitWidth ? box.x : std::numeric_limits<float>::lowest();
  const float clipY0 = limitHeight ? box.y : std::numeric_limits<float>::lowest();
  const float clipX1 = limitWidth ? box.right() : std::numeric_limits<float>::max();
  const float clipY1 = limitHeight ? box.bottom() : std::numeric_limits<float>::max();
  const bool clipping = style.clip;
  float bx0 = std::numeric_limits<float>::max(), bx1 = std::numeric_limits<float>::lowest();

  // Adds the quad of one glyph. A glyph without an image adds none, but the caller still moves the
  // pen.
  auto emit = [&](const Shaped& s, float penX, float baseline) {
    const AtlasGlyph* ag = s.box ? atlas.fallbackBox(*s.font) : atlas.glyph(*s.font, s.glyph);
    if (!ag || ag->rect.empty()) return;
    const AtlasPage& page = atlas.page(ag->page);
    GlyphQuad q;
    q.x0 = std::round(penX + s.xOffset) + static_cast<float>(ag->left);
    q.y0 = std::round(baseline - s.yOffset) - static_cast<float>(ag->top);
    q.x1 = q.x0 + static_cast<float>(ag->rect.width);
    q.y1 = q.y0 + static_cast<float>(ag->rect.height);
    const float iw = 1.0f / static_cast<float>(page.width), ih = 1.0f / static_cast<float>(page.height);
    q.u0 = static_cast<float>(ag->rect.x) * iw;
    q.v0 = static_cast<float>(ag->rect.y) * ih;
    q.u1 = static_cast<float>(ag->rect.x + ag->rect.width) * iw;
    q.v1 = static_cast<float>(ag->rect.y + ag->rect.height) * ih;
    q.page = ag->page;
    q.color = style.color;
    if (clipping) {
      if (q.x1 <= clipX0 || q.x0 >= clipX1 || q.y1 <= clipY0 || q.y0 >= clipY1) {
        result.clipped = true;
        return;
      }
      // Texture units per pixel, worked out before the edges move. A quad from -4 to 12 with u
      // from 0.25 to 0.5 has du = 0.015625, so clipping at 0 moves u0 to 0.3125.
      const float du = (q.u1 - q.u0) / (q.x1 - q.x0), dv = (q.v1 - q.v0) / (q.y1 - q.y0);
      if (q.x0 < clipX0) { q.u0 += (clipX0 - q.x0) * du; q.x0 = clipX0; result.clipped = true; }
      if (q.x1 > clipX1) { q.u1 -= (q.x1 - clipX1) * du; q.x1 = clipX1; result.clipped = true; }
      if (q.y0 < clipY0) { q.v0 += (clipY0 - q.y0) * dv; q.y0 = clipY0; result.clipped = true; }
      if (q.y1 > clipY1) { q.v1 -= (q.y1 - clipY1) * dv; q.y1 = clipY1; result.clipped = true; }
    }
    result.quads.push_back(q);
  };

  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& [pi, line] = lines[li];
    float x = box.x;
    if (style.hAlign == HAlign::Center) x += (areaWidth - line.width) * 0.5f;
    if (style.hAlign == HAlign::Right) x += areaWidth - line.width;
    // Only the line start is rounded. The pen then keeps its fractions and emit rounds each quad
    // alone, so rounding errors don't add up along the line.
    x = std::round(x);
    bx0 = std::min(bx0, x);
    bx1 = std::max(bx1, x + line.width);
    const float baseline = top + m.ascender + lineAdvance * static_cast<float>(li);
    const auto& g = paragraphs[pi];
    for (size_t i = line.begin; i < line.end; ++i) {
      emit(g[i], x, baseline);
      x += g[i].advance;
    }
    if (line.ellipsis)
      for (const Shaped& s : ellipsisShaped) {
        emit(s, x, baseline);
        x += s.advance;
      }
  }
  if (lines.empty()) bx0 = bx1 = box.x;
  result.bounds = {bx0, top, bx1 - bx0, blockHeight};
  return result;
}

// Runs the full layout without a height limit, so glyphs are still requested from the atlas.
// Ellipsis is off so an over-wide line reports its real width; maxLines still counts.
Vec2 measureText(std::string_view utf8, const TextStyle& style, float maxWidth, FontSet& fonts,
                 GlyphAtlas& atlas) {
  TextStyle s = style;
  s.clip = false;
  s.ellipsis = false;
  return layoutText(utf8, s, {0, 0, maxWidth, 0}, fonts, atlas).naturalSize;
}

// Shapes the whole text as one paragraph, then spreads each cluster's width over its code points.
// The size is clamped as in layoutText, so both use the same fonts.
std::vector<float> caretStops(std::string_view utf8, const TextStyle& style, FontSet& fonts) {
  const int px = std::clamp(static_cast<int>(std::lround(style.size)), 1, 512);
  Shaper shaper(fonts, fonts.chain(style.weight, px));
  const std::u32string text = decodeUtf8(utf8);
  std::vector<Shaped> glyphs;
  bool missing = false;
  shaper.shape(text, glyphs, missing);
  std::vector<float> clusterWidth(text.size() + 1, 0.0f);
  std::vector<bool> starts(text.size() + 1, false);
  // A sentinel: it stops the search for the next cluster start at the end of the text.
  starts[text.size()] = true;
  for (const Shaped& g : glyphs) {
    if (g.cluster >= text.size()) continue;
    clusterWidth[g.cluster] += g.advance;
    starts[g.cluster] = true;
  }
  std::vector<float> stops(text.size() + 1, 0.0f);
  float x = 0;
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    while (!starts[j]) ++j;
    // A ligature 10 wide made of two code points gets a share of 5, so its stops are 0 and 5 and
    // the next is 10.
    const float share = clusterWidth[i] / static_cast<float>(j - i);
    for (size_t k = i; k < j; ++k) {
      stops[k] = x;
      x += share;
    }
    i = j;
  }
  stops[text.size()] = x;
  return stops;
}

// A tie goes to the lower index: with stops 0, 5 and 10, x = 2.5 gives 0. An empty list also gives
// 0.
size_t caretIndexAt(const std::vector<float>& stops, float x) {
  size_t best = 0;
  for (size_t i = 1; i < stops.size(); ++i)
    if (std::abs(stops[i] - x) < std::abs(stops[best] - x)) best = i;
  return best;
}

}  // namespace engine::text
