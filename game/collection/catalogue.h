#pragma once
// The catalogue list "SlimeList.txt" and the small text rules of the selection grid: line kinds,
// slime names, prices, labels read back from a name, and the credit format.
//
// A list holds one item per line (CR LF or LF; empty lines dropped):
//   "__name..."            development entry (authoring only; tested on the untrimmed line)
//   "# ..."                comment
//   "!Title[;icon]"        category header (every "!" removed)
//   "name[.ext][;price]"   entry: name without folder and last extension, price a whole number
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Header line the player's own slimes are listed under.
inline constexpr std::string_view MY_SLIMES_HEADER = "!My Slimes;categoryUserIcon";
/// Title of that header; the create button follows it.
inline constexpr std::string_view MY_SLIMES_TITLE = "My Slimes";
/// Header of the development entries (authoring environment only).
inline constexpr std::string_view DEVELOPMENT_HEADER = "!Hidden - Development;categoryUserIcon";
/// The list file in the read-only app files.
inline constexpr std::string_view SLIME_LIST_FILE = "SlimeList.txt";

/// What one item of the grid's item list is.
enum class CatalogueItemKind { Comment, Header, Entry };

/// One parsed item.
struct CatalogueItem {
  CatalogueItemKind kind = CatalogueItemKind::Comment;
  std::string title;  // Header: the title, "!" removed, trimmed
  std::string icon;   // Header: the icon name after ";", trimmed; "" when none
  std::string name;   // Entry: the slime name (no folder, no extension); "" when unusable
  int32_t price = 0;  // Entry: credits; 0 = free
  std::string error;  // Entry: why the price is not a whole number; "" when fine
};

/// The list split into lines (trailing CR removed, empty and blank lines dropped), with the lines
/// that begin with "__" moved to `development`.
struct CatalogueLines {
  std::vector<std::string> lines;
  std::vector<std::string> development;
};

/// Splits the list text (a leading byte-order mark is skipped).
CatalogueLines SplitCatalogueList(std::string_view text);

/// The grid's item list: the "My Slimes" header, the player's slime names, the list's lines, and
/// in the authoring environment the development header and lines (when there are any).
std::vector<std::string> BuildItemList(const std::vector<std::string>& playerNames,
                                       const CatalogueLines& list, bool authoring);

/// Classifies and parses one item (comments and headers are tested after trimming spaces).
CatalogueItem ParseCatalogueItem(std::string_view line);

/// A slime name that cannot leave its folders: the text after the last "/" or "\", without its
/// last extension when `dropExtension`; "" for an empty name, "." or "..".
std::string SanitizeSlimeName(std::string_view name, bool dropExtension = true);

/// The text trimmed of spaces, tabs and line ends at both ends.
std::string_view TrimSpaces(std::string_view s);

/// The label encoded in a slime name ("__user_<n>@<Base64url label>"): "" when the name has no
/// "@"; "" with the warning "Invalid label format: <text>" when the text is not Base64.
std::string GetSlimeLabel(std::string_view name);

/// n with comma thousands separators and no decimals ("1,234,567", "-5,000").
std::string FormatCredit(int64_t n);

}  // namespace game
