// Image decoders: any bytes either fail cleanly or decode to an RGBA8 picture of consistent size
// within the pixel limit. The first byte picks the decoder, so each sees arbitrary input.
#include "engine/gfx/image.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  std::optional<engine::Image> image;
  switch (data[0] % 3) {
    case 0: image = engine::decodePng(bytes); break;
    case 1: image = engine::decodeJpeg(bytes); break;
    default: image = engine::decodeImage(bytes); break;
  }
  if (!image) return 0;
  const uint64_t pixels = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height);
  if (image->empty() || pixels > engine::kMaxImagePixels || image->pixels.size() != pixels * 4) std::abort();
  return 0;
}
