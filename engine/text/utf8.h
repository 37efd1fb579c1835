#pragma once
// UTF-8 decoding and encoding. Invalid input decodes to U+FFFD, one per maximal bad subpart.
#include <string>
#include <string_view>

namespace engine::text {

/// The replacement character used for undecodable bytes.
inline constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes UTF-8; overlong forms, surrogates, values above U+10FFFF and stray bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
/// Appends one code point as UTF-8 (invalid code points are written as U+FFFD).
void appendUtf8(std::string& out, char32_t cp);
/// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);

}  // namespace engine::text
