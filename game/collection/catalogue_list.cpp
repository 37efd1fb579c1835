/*
 * Separates the three outcomes of reading the list, present, missing and unreadable, so that an
 * update cannot replace a list it failed to read.
 */
#include "game/collection/catalogue_list.h"

#include <system_error>

#include "engine/services/files.h"

namespace game {

CatalogueListText ReadCatalogueList(const std::filesystem::path& path) {
  CatalogueListText out;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  // Any other status error falls through to readFile, whose result then decides.
  if (st.type() == std::filesystem::file_type::not_found) {
    out.ok = out.missing = true;
    return out;
  }
  engine::FileBytes read = engine::readFile(path);
  out.ok = read.ok;
  out.text = std::move(read.bytes);
  out.error = std::move(read.error);
  return out;
}

CatalogueListUpdate UpdateCatalogueList(const std::filesystem::path& path,
                                        const std::function<bool(std::string& text)>& change) {
  CatalogueListText list = ReadCatalogueList(path);
  if (!list) return {.ok = false, .written = false, .error = std::move(list.error)};
  // A declined change is a success with written left false.
  if (!change(list.text)) return {.ok = true};
  const engine::FileStatus st = engine::writeFileAtomic(path, list.text);
  return {.ok = st.ok, .written = st.ok, .error = st.error};
}

}  // namespace game
