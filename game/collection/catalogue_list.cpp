#include "game/collection/catalogue_list.h"

#include <system_error>

#include "engine/services/files.h"

namespace game {

CatalogueListText ReadCatalogueList(const std::filesystem::path& path) {
  CatalogueListText out;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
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

}  // namespace game
