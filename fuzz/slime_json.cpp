// The JSON form read by slime-file write: any text either fails cleanly or gives a record that
// goes through a slime file and back unchanged (after the after-load fix-up).
#include "game/data/slime_json.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/core/log.h"
#include "game/data/slime_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  auto parsed = game::SlimeDataFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  const std::string file = game::WriteSlimeFile(*parsed.data);
  auto back = game::ParseSlimeFile(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  if (!back) std::abort();
  game::SlimeData expected = *parsed.data;
  expected.OnDeserializingMethod();
  if (game::SlimeDataToJson(*back.data) != game::SlimeDataToJson(expected)) std::abort();
  return 0;
}
