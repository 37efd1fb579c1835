// Touch scripts: any text either fails with an error naming a line, or gives frames that the
// input layer (gestures, keys, accelerometer) plays through to the end.
#include "engine/input/scripted_touch_source.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  auto parsed = engine::ScriptedTouchSource::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const size_t frames = parsed.source->frameCount();
  engine::Input input;
  input.setSource(std::move(parsed.source));
  // Two frames more than the script: lifted touches are dropped after the end.
  for (size_t i = 0; i < frames + 2; ++i) input.update(1.0f / 60.0f);
  if (!input.sourceFinished()) std::abort();
  return 0;
}
