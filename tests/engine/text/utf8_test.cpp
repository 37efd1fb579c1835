/*
 * Checks that decoding turns UTF-8 bytes into code points and encoding turns them back, with
 * U+FFFD replacing malformed input in both directions.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace engine::text {
namespace {

// bytes is a std::string, so the NUL case can carry an explicit length of 3 instead of ending at
// the zero.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string expected;
};

// A cut-off but so far valid prefix gives one U+FFFD, while E0 80 AF gives three, because 80 may
// not follow E0.
TEST(Utf8, DecodesValidAndReplacesInvalidSequences) {
  const Utf8Case cases[] = {
      {"ascii", "abc", U"abc"},
      {"two three four", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"bad lead bytes", "\xC0\xC1\xF5\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong three byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated keeps the next char", "\xE2\x82" "A", U"\uFFFD" "A"},
      {"truncated at end", "ok\xF0\x9F\x98", U"ok\uFFFD"},
      {"nul is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
}

TEST(Utf8, EncodeRoundTripsAndRejectsInvalidCodePoints) {
  const std::u32string text = U"A\u05D0\u0627\uE8B8\U0001F600";
  EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
  EXPECT_EQ(encodeUtf8(std::u32string{char32_t{0xD800}, char32_t{0x110000}}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine::text
