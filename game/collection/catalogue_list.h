#pragma once
// The catalogue list file "SlimeList.txt" as a whole: read (a missing list is an empty one).
#include <filesystem>
#include <string>

namespace game {

/// The list's text, or why it could not be read.
struct CatalogueListText {
  bool ok = false;
  bool missing = false;  // there is no list: ok, with empty text
  std::string text;      // the file's bytes when ok
  std::string error;     // empty when ok
  explicit operator bool() const { return ok; }
};

/// Reads the list at `path`. Only a missing file counts as an empty list; a list that exists but
/// cannot be read (no permission, an I/O error, above the size limit, not a file) is an error.
CatalogueListText ReadCatalogueList(const std::filesystem::path& path);

}  // namespace game
