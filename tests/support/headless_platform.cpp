/*
 * A function-local static holds the platform, so a null result is kept, not retried.
 */
#include "tests/support/headless_platform.h"

#include <memory>

namespace support {

engine::Platform* HeadlessPlatform() {
  static std::unique_ptr<engine::Platform> platform = engine::createPlatform({.headless = true, .size = {64, 64}});
  return platform.get();
}

}  // namespace support
