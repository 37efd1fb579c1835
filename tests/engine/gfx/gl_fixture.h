#pragma once
// A headless GL context shared by the rendering tests (one per test binary).
#include <memory>

#include <gtest/gtest.h>

#include "engine/gfx/renderer.h"
#include "engine/platform/platform.h"
#include "tests/support/headless_platform.h"

namespace testgl {

inline engine::Platform* platform() { return support::HeadlessPlatform(); }

/// Mean absolute channel difference (0..255) of two images of the same size; 255 when sizes differ.
inline double meanDifference(const engine::Image& a, const engine::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / static_cast<double>(a.pixels.size());
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(platform(), nullptr) << "no headless GL context";
    ASSERT_TRUE(renderer.init());
  }
  engine::Renderer renderer;
};

}  // namespace testgl
