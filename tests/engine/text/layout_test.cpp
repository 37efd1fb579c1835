/*
 * Follows text from a string to positioned quads, covering alignment, wrapping, clipping,
 * ellipsis, fallback glyphs, visual order and caret stops. The fixture hands each string to
 * layoutText or measureText together with the shared fonts and its own atlas. Expected positions
 * come largely from measured widths and font metrics, so they follow the font in use. Layout does
 * not reorder, so right-to-left strings pass through ReorderToVisual or ReorderToVisualWrapped
 * first.
 */
#include "engine/text/layout.h"

#include <gtest/gtest.h>

#include "engine/text/bidi.h"
#include "engine/text/bidi_wrap.h"
#include "engine/text/icons.h"
#include "engine/text/utf8.h"
#include "text_fixture.h"

namespace engine::text {
namespace {

// GoogleTest creates a new fixture for each test, so atlas_ starts empty every time while the
// fonts are shared.
class Layout : public ::testing::Test {
 protected:
  TextLayout lay(std::string_view text, const TextStyle& style, TextRect box) {
    return layoutText(text, style, box, testFonts(), atlas_);
  }
  // Unwrapped width at the default style. Tests build their box widths from it instead of fixed
  // pixel counts.
  float width(std::string_view text, float size = 32) {
    TextStyle s;
    s.size = size;
    return measureText(text, s, 0, testFonts(), atlas_).x;
  }
  static void expectInside(const TextLayout& l, const TextRect& box) {
    for (const auto& q : l.quads) {
      EXPECT_GE(q.x0, box.x);
      EXPECT_GE(q.y0, box.y);
      EXPECT_LE(q.x1, box.right());
      EXPECT_LE(q.y1, box.bottom());
    }
  }
  GlyphAtlas atlas_;
};

TEST_F(Layout, AlignsLinesAndBlockInTheBox) {
  const TextRect box{10, 20, 300, 120};
  struct Case { HAlign h; VAlign v; float expectX; float expectY; };
  TextStyle s;
  // An empty box sets no limits, which gives the natural size that the expected positions are
  // worked out from.
  const TextLayout natural = lay("Hello", s, {});
  const float w = natural.naturalSize.x, h = natural.naturalSize.y;
  ASSERT_GT(w, 40);
  // The box spans x 10 to 310 and y 20 to 140. A text 80 wide would start at 10 when left, at 10 +
  // 220 / 2 = 120 when centred and at 230 when right.
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, 10, 20},
      {HAlign::Center, VAlign::Middle, 10 + (300 - w) / 2, 20 + (120 - h) / 2},
      {HAlign::Right, VAlign::Bottom, 310 - w, 140 - h},
  };
  for (const auto& c : cases) {
    s.hAlign = c.h;
    s.vAlign = c.v;
    const TextLayout l = lay("Hello", s, box);
    EXPECT_NEAR(l.bounds.x, c.expectX, 1.0f);
    EXPECT_NEAR(l.bounds.y, c.expectY, 1.0f);
    EXPECT_NEAR(l.bounds.width, w, 0.01f);
    EXPECT_EQ(l.quads.size(), 5u);
    expectInside(l, box);
  }
}

TEST_F(Layout, WrapsAtSpacesAndBreaksWordsLongerThanTheLine) {
  TextStyle s;
  s.wrap = true;
  const float twoWords = width("aaa bbb");
  // Two pixels of slack let two words fit but not the third. The height of 0 sets no limit, so the
  // second line is kept.
  const TextLayout l = lay("aaa bbb ccc", s, {0, 0, twoWords + 2, 0});
  EXPECT_EQ(l.lineCount, 2);
  EXPECT_NEAR(l.naturalSize.x, twoWords, 0.01f);  // the space at the break does not count
  // Nine letters; spaces advance the pen but produce no quads.
  EXPECT_EQ(l.quads.size(), 9u);

  const FontMetrics m = testFonts().face(0, 32).metrics();
  s.lineSpacing = 1.5f;
  const TextLayout spaced = lay("aaa bbb ccc", s, {0, 0, twoWords + 2, 0});
  // The first line takes ascender minus descender, and each further line adds one scaled lineGap.
  // Two lines therefore add it once.
  EXPECT_NEAR(spaced.naturalSize.y, (m.ascender - m.descender) + 1.5f * m.lineGap, 0.01f);

  s.lineSpacing = 1;
  const TextRect narrow{0, 0, width("abc") + 1, 0};
  const TextLayout broken = lay("abcdefghijkl", s, narrow);
  EXPECT_EQ(broken.lineCount, 4);
  EXPECT_EQ(broken.quads.size(), 12u);
  // The layout box has height 0, meaning unlimited, but expectInside would take that literally, so
  // the check gets a tall box.
  expectInside(broken, {0, 0, narrow.width, 1000});

  s.wrap = false;
  // "\r\n" is one break, so there are three lines and not four. Empty text below still counts as
  // one line.
  EXPECT_EQ(lay("one\ntwo\r\nthree", s, {}).lineCount, 3);
  EXPECT_EQ(lay("", s, {}).lineCount, 1);
}

TEST_F(Layout, ClipsToTheBoxAndCutsUvsWithTheQuad) {
  TextStyle s;
  const TextRect box{0, 0, 50, 40};
  const std::string text = "A very long label that never fits";
  const TextLayout free = lay(text, s, {});
  const TextLayout l = lay(text, s, box);
  EXPECT_TRUE(l.clipped);
  EXPECT_LT(l.quads.size(), free.quads.size());
  expectInside(l, box);
  // A quad cut at the right edge keeps its texel density.
  for (size_t i = 0; i < l.quads.size(); ++i) {
    // Clipping drops glyphs from the end only, so the same index names the same glyph in both
    // layouts.
    const GlyphQuad& a = l.quads[i];
    const GlyphQuad& b = free.quads[i];
    // Texture span per pixel must stay equal: a glyph cut from 20 to 5 pixels wide may keep only a
    // quarter of its u range, or it would look squeezed.
    EXPECT_NEAR((a.u1 - a.u0) / (a.x1 - a.x0), (b.u1 - b.u0) / (b.x1 - b.x0), 1e-6f);
    EXPECT_NEAR((a.v1 - a.v0) / (a.y1 - a.y0), (b.v1 - b.v0) / (b.y1 - b.y0), 1e-6f);
    EXPECT_FLOAT_EQ(a.u0, b.u0);
  }
  s.clip = false;
  EXPECT_EQ(lay(text, s, box).quads.size(), free.quads.size());
}

TEST_F(Layout, EllipsisEndsTheLastLineThatFits) {
  TextStyle s;
  s.ellipsis = true;
  const TextRect box{0, 0, 120, 0};
  const TextLayout oneLine = lay("A very long label that never fits", s, box);
  EXPECT_TRUE(oneLine.truncated);
  EXPECT_LE(oneLine.naturalSize.x, 120.0f);
  // truncated and clipped are separate: the text was shortened until it fitted, so no quad had to
  // be cut.
  EXPECT_FALSE(oneLine.clipped);
  EXPECT_EQ(lay("Short", s, box).truncated, false);

  s.wrap = true;
  const FontMetrics m = testFonts().face(0, 32).metrics();
  // Room for two lines plus two pixels of slack; a third line would need another lineGap.
  const TextRect twoLines{0, 0, 120, (m.ascender - m.descender) + m.lineGap + 2};
  const TextLayout l = lay("one two three four five six seven eight", s, twoLines);
  EXPECT_EQ(l.lineCount, 2);
  EXPECT_TRUE(l.truncated);
  expectInside(l, twoLines);

  s.ellipsis = false;
  // The box still has room for two lines, so the single line comes from maxLines alone.
  s.maxLines = 1;
  EXPECT_EQ(lay("one two three four five six seven eight", s, twoLines).lineCount, 1);
}

TEST_F(Layout, MissingGlyphsShowABoxAndInvalidUtf8AReplacementCharacter) {
  TextStyle s;
  const TextLayout l = lay("a\u4E00b", s, {});
  EXPECT_TRUE(l.missingGlyphs);
  ASSERT_EQ(l.quads.size(), 3u);
  const GlyphQuad& box = l.quads[1];
  EXPECT_GT(box.x1 - box.x0, 8);
  EXPECT_GT(box.y1 - box.y0, 15);
  EXPECT_GT(l.quads[2].x0, box.x1);

  // 0xC3 announces a second byte, but '(' is not a continuation byte. Only 0xC3 is replaced and
  // '(' survives, which gives four quads: x, replacement, '(', replacement.
  const TextLayout bad = lay("x\xC3(\xFF", s, {});
  EXPECT_FALSE(bad.missingGlyphs);
  const TextLayout replacement = lay("\xEF\xBF\xBD", s, {});
  ASSERT_EQ(bad.quads.size(), 4u);
  // An equal u0 is taken to mean the same atlas glyph; the comparisons below rely on this too.
  EXPECT_FLOAT_EQ(bad.quads[1].u0, replacement.quads[0].u0);
  EXPECT_FLOAT_EQ(bad.quads[3].u0, replacement.quads[0].u0);

  // Icons come from the icon face, not as boxes; control characters draw nothing.
  const TextLayout icon = lay(icons::utf8(icons::kSettings) + "\x01", s, {});
  EXPECT_FALSE(icon.missingGlyphs);
  EXPECT_EQ(icon.quads.size(), 1u);
}

// The string is drawn in the order given: the first character is leftmost, whatever its script.
TEST_F(Layout, DrawsInTheGivenOrderWithoutReordering) {
  TextStyle s;
  // Returns the quad by value, since the layout it comes from is gone when the lambda ends.
  auto firstQuad = [&](std::string_view t) { return lay(t, s, {}).quads.at(0); };
  const std::string visual = ReorderToVisual("\xD7\x90\xD7\x91");  // alef bet -> bet alef
  const TextLayout l = lay(visual, s, {});
  ASSERT_EQ(l.quads.size(), 2u);
  EXPECT_LT(l.quads[0].x0, l.quads[1].x0);
  EXPECT_FLOAT_EQ(l.quads[0].u0, firstQuad("\xD7\x91").u0);
  EXPECT_FLOAT_EQ(l.quads[1].u0, firstQuad("\xD7\x90").u0);

  // Visual Arabic keeps its presentation forms: each glyph is the one the character has alone.
  const std::u32string arabic = decodeUtf8(ReorderToVisual("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"));
  const TextLayout a = lay(encodeUtf8(arabic), s, {});
  ASSERT_EQ(a.quads.size(), arabic.size());
  for (size_t i = 0; i < arabic.size(); ++i) {
    EXPECT_FLOAT_EQ(a.quads[i].u0, firstQuad(encodeUtf8(arabic.substr(i, 1))).u0) << i;
    if (i > 0) {
      EXPECT_LT(a.quads[i - 1].x0, a.quads[i].x0);
    }
  }
}

}  // namespace
}  // namespace engine::text

namespace engine::text {
namespace {

// Reordering the whole label before wrapping would put its last words at the left, and so on the
// first line. Lines have to be broken in logical order and reordered one by one.
TEST_F(Layout, WrappedRightToLeftLabelKeepsItsFirstWordsOnTheFirstLine) {
  TextStyle s;
  // alef x3, bet x3, gimel x3: two words fit on a line
  const std::string logical = "\xD7\x90\xD7\x90\xD7\x90 \xD7\x91\xD7\x91\xD7\x91 \xD7\x92\xD7\x92\xD7\x92";
  const float twoWords = width(ReorderToVisual("\xD7\x90\xD7\x90\xD7\x90 \xD7\x91\xD7\x91\xD7\x91"));
  EXPECT_EQ(decodeUtf8(ReorderToVisualWrapped(logical, s, twoWords + 1, testFonts(), atlas_)),
            U"\u05D1\u05D1\u05D1 \u05D0\u05D0\u05D0\n\u05D2\u05D2\u05D2");
  // A width of 0 turns wrapping off, leaving plain reordering.
  EXPECT_EQ(ReorderToVisualWrapped(logical, s, 0, testFonts(), atlas_), ReorderToVisual(logical));
  // A line that starts with a Latin word keeps the right-to-left direction of its paragraph.
  const std::string mixed = "\xD7\x90\xD7\x90\xD7\x90 abc \xD7\x91";
  // The limit fits "abc" and the bet, so the alef word stands alone on line one. Line two judged
  // by its own first letter would read left to right, with abc leftmost; the paragraph's direction
  // puts the bet there.
  const std::string wrapped = ReorderToVisualWrapped(mixed, s, width("abc \xD7\x91") + 1, testFonts(), atlas_);
  EXPECT_EQ(decodeUtf8(wrapped), U"\u05D0\u05D0\u05D0\n\u05D1 abc");
}

}  // namespace
}  // namespace engine::text

#include <random>

namespace engine::text {
namespace {

// Random bytes mixed with pieces of real scripts: reordering and layout never fail and never
// draw outside the box.
TEST_F(Layout, RandomInputStaysInsideItsBox) {
  const std::string pieces[] = {"\xD7\xA9\xD7\x9C", "\xD9\x84\xD8\xA7", "ab ", " ", "\n", "\xCC\x81",
                                "\xE2\x80\x8F", "(", "12", "\xEE\xA2\xB8", "\xE4\xB8\x80", "\t"};
  // Only raw generator output is used, and the standard fixes that for a given seed, so each round
  // is the same on every platform.
  std::mt19937 rng(11);
  TextStyle s;
  s.wrap = true;
  s.ellipsis = true;
  const TextRect box{5, 7, 90, 60};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    const int parts = static_cast<int>(rng() % 24);
    for (int i = 0; i < parts; ++i) {
      // About a third of the parts are single raw bytes, which often leave invalid UTF-8.
      if (rng() % 3 == 0) text.push_back(static_cast<char>(rng() & 0xFF));
      else text += pieces[rng() % std::size(pieces)];
    }
    s.size = static_cast<float>(8 + rng() % 40);
    // The casts rely on both enums having the values 0 to 2.
    s.hAlign = static_cast<HAlign>(rng() % 3);
    s.vAlign = static_cast<VAlign>(rng() % 3);
    const TextLayout l = lay(ReorderToVisual(text), s, box);
    expectInside(l, box);
    for (const auto& q : l.quads) {
      // Clipping may shrink a texture range to nothing but must not turn it around.
      ASSERT_LE(q.u0, q.u1);
      ASSERT_LE(q.v0, q.v1);
    }
  }
}

}  // namespace
}  // namespace engine::text

namespace engine::text {
namespace {

TEST_F(Layout, CaretStopsFollowTheDrawnGlyphs) {
  TextStyle s;
  const std::string text = "ab\xC3\xA9 \xEE\xA2\xB8";  // a b e-acute space settings-icon
  const auto stops = caretStops(text, s, testFonts());
  // Five code points give six stops, one before each and one at the end. The string has eight
  // bytes, so stops count characters and not bytes.
  ASSERT_EQ(stops.size(), 6u);
  EXPECT_EQ(stops[0], 0.0f);
  for (size_t i = 1; i < stops.size(); ++i) EXPECT_GT(stops[i], stops[i - 1]) << i;
  EXPECT_NEAR(stops[2], width("ab"), 0.01f);
  EXPECT_NEAR(stops.back(), width(text), 0.01f);
  EXPECT_EQ(caretIndexAt(stops, -5), 0u);
  // 40 percent of the way from stop 3 to stop 4 is still nearer to 3. Positions beyond either end
  // give the first or last index.
  EXPECT_EQ(caretIndexAt(stops, stops[3] + 0.4f * (stops[4] - stops[3])), 3u);
  EXPECT_EQ(caretIndexAt(stops, 1e6f), 5u);
  // A combining accent shares its base letter's cluster: both stops stay in order.
  const auto combined = caretStops("e\xCC\x81x", s, testFonts());
  ASSERT_EQ(combined.size(), 4u);
  // The accent may add no width, so these two stops are allowed to be equal.
  EXPECT_LE(combined[1], combined[2]);
  EXPECT_EQ(caretStops("", s, testFonts()), std::vector<float>{0.0f});
}

}  // namespace
}  // namespace engine::text
