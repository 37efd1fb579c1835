// Image decoders: any bytes either fail cleanly or decode to an RGBA8 picture of consistent size
// within the pixel limit; a small decoded picture goes through PNG unchanged and through JPEG at
// its size. The first byte picks the decoder, so each sees arbitrary input.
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
  if (pixels > 256 * 256) return 0;  // the encoders are slow on large pictures; nothing new to find there

  const auto png = engine::encodePng(*image, data[0] % 10);
  if (!png) std::abort();
  const auto back = engine::decodePng(*png);
  if (!back || back->width != image->width || back->height != image->height || back->pixels != image->pixels)
    std::abort();
  const auto jpeg = engine::encodeJpeg(*image, 1 + data[0] % 100);
  if (!jpeg) std::abort();
  const auto lossy = engine::decodeImage(*jpeg);
  if (!lossy || lossy->width != image->width || lossy->height != image->height) std::abort();
  return 0;
}
