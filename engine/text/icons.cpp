/*
 * Turns one icon code point into a UTF-8 label string.
 */
#include "engine/text/icons.h"

#include "engine/text/utf8.h"

namespace engine::text::icons {

std::string utf8(char32_t icon) {
  std::string s;
  appendUtf8(s, icon);
  return s;
}

}  // namespace engine::text::icons
