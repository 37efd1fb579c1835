#pragma once
// The catalogue list file "SlimeList.txt" as a whole: read, or read, changed and written back
// atomically. A missing list is an empty one; a list that cannot be read is never written over.
#include <filesystem>
#include <functional>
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

/// What UpdateCatalogueList did.
struct CatalogueListUpdate {
  bool ok = false;
  bool written = false;  // the change asked for a write, and it was done
  std::string error;     // empty when ok
  explicit operator bool() const { return ok; }
};

/// Reads the list, lets `change` edit its text (returning false: nothing to write) and writes the
/// result atomically. An unreadable list is left as it is, and `change` is not called.
CatalogueListUpdate UpdateCatalogueList(const std::filesystem::path& path,
                                        const std::function<bool(std::string& text)>& change);

}  // namespace game
