// The catalogue list: any text splits into kept lines, each of which parses to an item whose
// slime name cannot leave its folder, whose price reads back through the credit format, and whose
// label (Base64 in a player's slime name) survives encoding again.
#include "game/collection/catalogue.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/util/game_utils.h"

namespace {

bool safeName(const std::string& name) {
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos && name != "." && name != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const game::CatalogueLines list = game::SplitCatalogueList(text);
  for (const std::string& line : list.lines)
    if (line.find('\n') != std::string::npos || game::TrimSpaces(line).empty() || line.starts_with("__"))
      std::abort();
  for (const std::string& line : list.development)
    if (line.find('\n') != std::string::npos || !line.starts_with("__")) std::abort();

  const std::vector<std::string> items = game::BuildItemList({"__user_1@QQ=="}, list, true);
  if (items.size() != 1 + 1 + list.lines.size() + (list.development.empty() ? 0 : 1 + list.development.size()))
    std::abort();

  for (const std::string& line : items) {
    const game::CatalogueItem item = game::ParseCatalogueItem(line);
    if (item.kind != game::CatalogueItemKind::Entry) continue;
    if (!safeName(item.name)) std::abort();
    if (!item.error.empty() && item.price != 0) std::abort();
    std::string credit = game::FormatCredit(item.price);
    std::erase(credit, ',');
    if (credit != std::to_string(item.price)) std::abort();
    const std::string label = game::GetSlimeLabel(item.name);
    if (!label.empty() && game::GameUtils::Base64Decode(game::GameUtils::Base64Encode(label)) != label) std::abort();
  }
  return 0;
}
