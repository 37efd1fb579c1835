#include "engine/text/bidi.h"

#include <gtest/gtest.h>

#include "engine/text/utf8.h"

namespace engine::text {
namespace {

// Expected visual strings are written out code point by code point from the algorithm:
// right-to-left runs reversed, numbers inside them kept left to right, brackets mirrored, and
// Arabic letters replaced by their joined presentation forms (Arabic Presentation Forms-B).
struct BidiCase {
  const char* name;
  std::u32string logical;
  std::u32string visual;
  BaseDirection base = BaseDirection::Auto;
};

TEST(ReorderToVisual, MatchesTheBidirectionalAlgorithm) {
  const BidiCase cases[] = {
      {"ascii unchanged", U"Slime toy 1.5", U"Slime toy 1.5"},
      {"empty", U"", U""},
      // shin lamed vav final-mem, space, ayin vav lamed final-mem
      {"hebrew words", U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
       U"\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9"},
      // brackets resolve to the paragraph's direction and are mirrored; '!' ends up leftmost
      {"hebrew brackets", U"(\u05E9\u05DC\u05D5\u05DD)!", U"!(\u05DD\u05D5\u05DC\u05E9)"},
      // LTR paragraph: the Hebrew run and the number after it form one right-to-left stretch
      {"mixed ltr paragraph", U"Slime \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 123 toy!",
       U"Slime 123 \u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9 toy!"},
      {"mixed rtl paragraph", U"\u05E9\u05DC\u05D5\u05DD world", U"world \u05DD\u05D5\u05DC\u05E9"},
      {"forced ltr keeps '!' right", U"\u05E9\u05DC\u05D5\u05DD!", U"\u05DD\u05D5\u05DC\u05E9!",
       BaseDirection::LeftToRight},
      {"forced rtl on latin", U"ab", U"ab", BaseDirection::RightToLeft},
      // meem reh hah beh alef: meem initial + reh final, hah initial, beh medial, alef final
      {"arabic joined", U"\u0645\u0631\u062D\u0628\u0627", U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
      // seen lam alef meem: lam-alef final ligature (the fill character is dropped), isolated meem
      {"arabic lam-alef", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
      // European digits after Arabic letters become Arabic numbers and stay left to right
      {"arabic with number", U"\u0645\u0631\u062D\u0628\u0627 2024", U"2024 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
      {"paragraphs reordered apart", U"\u05D0\u05D1\nab\r\n\u05D2\u05D3",
       U"\u05D1\u05D0\nab\r\n\u05D3\u05D2"},
  };
  for (const auto& c : cases) {
    ReorderOptions options;
    options.base = c.base;
    EXPECT_EQ(decodeUtf8(ReorderToVisual(encodeUtf8(c.logical), options)), c.visual) << c.name;
  }
}

TEST(ReorderToVisual, OptionsTurnOffShapingAndMirroring) {
  ReorderOptions plain;
  plain.shapeArabic = false;
  plain.mirror = false;
  EXPECT_EQ(decodeUtf8(ReorderToVisual(encodeUtf8(U"\u0645\u0631\u062D\u0628\u0627"), plain)),
            U"\u0627\u0628\u062D\u0631\u0645");
  EXPECT_EQ(decodeUtf8(ReorderToVisual(encodeUtf8(U"(\u05D0)"), plain)), U")\u05D0(");
}

TEST(ReorderToVisual, InvalidUtf8BecomesReplacementCharacters) {
  // The replacement character is neutral: between the start and a Hebrew letter it goes right to left.
  EXPECT_EQ(decodeUtf8(ReorderToVisual("\xFF\xD7\x90\xD7\x91")), U"\u05D1\u05D0\uFFFD");
  EXPECT_EQ(ReorderToVisual("ab\xC3"), "ab\xEF\xBF\xBD");
}

TEST(ReorderToVisual, DetectsRightToLeftText) {
  EXPECT_TRUE(hasRightToLeft("abc \xD7\x90"));
  EXPECT_TRUE(hasRightToLeft("\xD9\x85"));
  EXPECT_FALSE(hasRightToLeft("abc 123"));
}

}  // namespace
}  // namespace engine::text
