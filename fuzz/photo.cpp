// Photos from outside: any bytes either fail with a reason or decode upright to an RGBA8 picture
// whose longer edge keeps to the limit; the EXIF reader gives 1..8 for anything. The first byte
// picks the limit, so large and small limits both see arbitrary input.
#include "engine/gfx/photo_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const int orientation = engine::jpegExifOrientation(bytes);
  if (orientation < 1 || orientation > 8) std::abort();
  const int limit = data[0] % 4 == 0 ? 0 : 8 + data[0];
  engine::DecodedPhoto d = engine::decodePhoto(bytes, limit);
  if (!d) {
    if (d.error.empty()) std::abort();
    return 0;
  }
  const engine::Image& img = *d.image;
  const uint64_t pixels = static_cast<uint64_t>(img.width) * static_cast<uint64_t>(img.height);
  if (img.empty() || img.pixels.size() != pixels * 4) std::abort();
  if (limit > 0 && std::max(img.width, img.height) > limit) std::abort();
  return 0;
}
