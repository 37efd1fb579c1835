/*
 * Converts between UTF-8 bytes and code points. Decoding narrows the second byte's range by lead
 * byte, so overlong forms, surrogates and values above U+10FFFF are rejected without inspecting
 * the result. Encoding replaces invalid code points, so its output is valid UTF-8.
 */
#include "engine/text/utf8.h"

namespace engine::text {

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  // A code point takes at least one byte, so this is enough.
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms, so they reach the last branch along with stray
    // continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2; cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3; cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;        // overlong
      if (b == 0xED) hi = 0x9F;        // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4; cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;        // overlong
      if (b == 0xF4) hi = 0x8F;        // above U+10FFFF
    } else {
      out.push_back(kReplacementChar);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < len; ++k, ++j) {
      if (j >= n) { ok = false; break; }
      const unsigned char c = p[j];
      const unsigned char cl = k == 1 ? lo : 0x80, ch = k == 1 ? hi : 0xBF;
      if (c < cl || c > ch) { ok = false; break; }
      // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (c & 0x3F);
    }
    // E2 82 41 gives one U+FFFD, then 41 is read afresh as the letter A.
    out.push_back(ok ? cp : kReplacementChar);
    i = j;  // a bad sequence consumes only its valid prefix
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  // A lower bound only; non-ASCII text needs more.
  out.reserve(text.size());
  for (char32_t cp : text) appendUtf8(out, cp);
  return out;
}

}  // namespace engine::text
