// Slime file reader: any input either fails cleanly or reads to a record that writes and reads
// back to the same record.
#include "game/data/slime_file.h"

#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/log.h"
#include "game/data/nrbf/nrbf.h"
#include "game/data/slime_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  std::span<const uint8_t> file(data, size);
  auto first = game::ParseSlimeFile(file);
  if (size >= game::SLIME_HEADER_SIZE) {
    std::vector<game::nrbf::RecordLine> lines;
    game::nrbf::listRecords(file.subspan(game::SLIME_HEADER_SIZE), lines, game::SlimeStreamLimits(),
                            &game::SlimeTypeResolver());
  }
  if (!first) return 0;
  const std::string written = game::WriteSlimeFile(*first.data);
  auto second = game::ParseSlimeFile(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
  if (!second || game::SlimeDataToJson(*second.data) != game::SlimeDataToJson(*first.data)) std::abort();
  return 0;
}
