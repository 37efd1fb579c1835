/*
 * Turns the catalogue text into items for the selection grid and formats the names, labels and
 * credits shown there. SplitCatalogueList cuts the text into lines, BuildItemList merges them with
 * the player's slimes, and ParseCatalogueItem classifies each resulting line, using
 * SanitizeSlimeName for entry names. The functions keep no state, and bad input yields empty or
 * default values, with an error text for a bad price.
 */
#include "game/collection/catalogue.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"
#include "game/util/game_utils.h"

namespace game {

std::string_view TrimSpaces(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  // Text that is all whitespace ends here, so the second search below is sure to find a character.
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

CatalogueLines SplitCatalogueList(std::string_view text) {
  // Left in place, the mark would hide a leading "__", "#" or "!" on the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CatalogueLines out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Trimming only decides whether the line is blank; the line is stored with its spaces.
    if (TrimSpaces(line).empty()) continue;
    (line.starts_with("__") ? out.development : out.lines).emplace_back(line);
  }
  return out;
}

std::vector<std::string> BuildItemList(const std::vector<std::string>& playerNames,
                                       const CatalogueLines& list, bool authoring) {
  std::vector<std::string> items;
  // The two extra places are for the two headers.
  items.reserve(1 + playerNames.size() + list.lines.size() + list.development.size() + 1);
  items.emplace_back(MY_SLIMES_HEADER);
  items.insert(items.end(), playerNames.begin(), playerNames.end());
  items.insert(items.end(), list.lines.begin(), list.lines.end());
  if (authoring && !list.development.empty()) {
    items.emplace_back(DEVELOPMENT_HEADER);
    items.insert(items.end(), list.development.begin(), list.development.end());
  }
  return items;
}

std::string SanitizeSlimeName(std::string_view name, bool dropExtension) {
  name = TrimSpaces(name);
  // Folders go before the extension, so a dot in a folder name does no harm: "a.b/c.slm" gives
  // "c".
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (dropExtension) {
    // The last extension only; a name that is all extension (".slm") keeps nothing.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && name != "." && name != "..")
      name = name.substr(0, dot);
  }
  // Tested after the cut, because removing an extension can create a forbidden name: "..." becomes
  // ".." and is refused here.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return {};
  return std::string(name);
}

CatalogueItem ParseCatalogueItem(std::string_view line) {
  CatalogueItem item;
  const std::string_view t = TrimSpaces(line);
  // The item still has its default kind, Comment.
  if (t.starts_with('#')) return item;
  if (t.starts_with('!')) {
    item.kind = CatalogueItemKind::Header;
    std::string s;
    for (char c : t)
      if (c != '!') s += c;
    const size_t semi = s.find(';');
    item.title = TrimSpaces(std::string_view(s).substr(0, semi));
    if (semi != std::string::npos) item.icon = TrimSpaces(std::string_view(s).substr(semi + 1));
    return item;
  }
  item.kind = CatalogueItemKind::Entry;
  // Without a ";" this is npos, and substr then takes the whole line as the name.
  const size_t semi = t.find(';');
  item.name = SanitizeSlimeName(t.substr(0, semi));
  if (semi != std::string_view::npos) {
    std::string_view field = t.substr(semi + 1);
    // Only the field right after the name is the price; in "blob;50;x" the "x" is ignored.
    field = field.substr(0, field.find(';'));
    field = TrimSpaces(field);
    std::string_view digits = field;
    // std::from_chars does not accept a leading "+", so "+50" needs it removed.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole field must be used up: "12a" parses as 12 but stops early and is an error, as are
    // an empty field and a number too large for 32 bits. The item stays an entry with price 0.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
      item.error = "Invalid price '" + std::string(field) + "' in line: " + std::string(t);
    } else {
      item.price = v;
    }
  }
  return item;
}

std::string GetSlimeLabel(std::string_view name) {
  const size_t at = name.find('@');
  if (at == std::string_view::npos) return {};
  std::string_view enc = name.substr(at + 1);
  // A second "@" ends the label, so only the text between the two is decoded.
  enc = enc.substr(0, enc.find('@'));
  std::string b64(enc);
  // Maps the two characters in which Base64url differs back to the standard alphabet before
  // decoding.
  for (char& c : b64) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
  }
  std::optional<std::string> text = GameUtils::Base64Decode(b64);
  if (!text) {
    engine::log::warning("Invalid label format: " + std::string(enc));
    return {};
  }
  return *text;
}

std::string FormatCredit(int64_t n) {
  const bool negative = n < 0;
  // Negating as unsigned also works for the smallest int64_t, whose positive value does not fit in
  // the signed type.
  uint64_t v = negative ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(v);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: in 1234567 before the 2
    // (six left) and the 5 (three left). The i > 0 test keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace game
