#pragma once
// Text layout: shaping with HarfBuzz (always left to right, in the order given: callers that show
// right-to-left labels pass them through ReorderToVisual first), font fallback, line wrapping,
// alignment, ellipsis and clipping, producing glyph quads with atlas coordinates.
// Coordinates are pixels with y growing downwards; the box's top-left is (box.x, box.y).
#include <string_view>
#include <vector>

#include "common/math.h"
#include "engine/text/atlas.h"
#include "engine/text/font.h"

namespace engine::text {

/// Horizontal alignment of each line in the box.
enum class HAlign { Left, Center, Right };
/// Vertical alignment of the block of lines in the box.
enum class VAlign { Top, Middle, Bottom };

/// An axis-aligned rectangle, pixels, y down.
struct TextRect {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float bottom() const { return y + height; }
};

/// How a string is set.
struct TextStyle {
  float size = 32;                        // em size, pixels (rounded to whole pixels)
  ColorRGBA color{0.1f, 0.1f, 0.12f, 1};  // copied to every quad
  FontWeight weight = FontWeight::Regular;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = false;         // break lines at spaces (or inside a word that is too long) to fit box.width
  float lineSpacing = 1.0f;  // multiple of the font's baseline-to-baseline distance
  bool clip = true;          // cut quads at the box so nothing is drawn outside it
  bool ellipsis = false;     // end the last line that fits with "…" when text is cut off
  int maxLines = 0;          // most lines shown (0: no limit)
};

/// One glyph to draw: a screen rectangle and its atlas rectangle (normalised UVs).
struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, y down
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas page coordinates, 0..1, v down
  int page = 0;                          // atlas page
  ColorRGBA color;
};

/// Result of layoutText.
struct TextLayout {
  std::vector<GlyphQuad> quads;
  TextRect bounds;        // line boxes of the placed text, before clipping
  Vec2 naturalSize;       // width of the widest line and height of all lines, pixels
  int lineCount = 0;      // lines placed
  bool truncated = false; // lines or characters were dropped (maxLines, ellipsis)
  bool clipped = false;   // some quad was cut by the box
  bool missingGlyphs = false;  // some code point had no glyph in any font (drawn as a box)
};

/// Lays out UTF-8 text in a box. A box width of 0 means no width limit (no wrapping, no
/// horizontal clipping); a height of 0 means no height limit. Invalid UTF-8 shows U+FFFD.
TextLayout layoutText(std::string_view utf8, const TextStyle& style, const TextRect& box, FontSet& fonts,
                      GlyphAtlas& atlas);

/// Size the text needs: natural width up to maxWidth (0: unlimited) when wrapping, and height.
Vec2 measureText(std::string_view utf8, const TextStyle& style, float maxWidth, FontSet& fonts,
                 GlyphAtlas& atlas);

/// Caret x positions for one line set from x = 0 in the order given: entry i is the pen position
/// before code point i (n + 1 entries for n code points; ligatures share their width evenly).
std::vector<float> caretStops(std::string_view utf8, const TextStyle& style, FontSet& fonts);

/// The code-point index whose caret stop is nearest to x.
size_t caretIndexAt(const std::vector<float>& stops, float x);

}  // namespace engine::text
