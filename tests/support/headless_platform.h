#pragma once
// One headless GL context per test or benchmark binary, opened on first use.
#include "engine/platform/platform.h"

namespace support {

/// The binary's headless platform (64 x 64), or null when no GL context can be opened.
engine::Platform* HeadlessPlatform();

}  // namespace support
