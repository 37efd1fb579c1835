/*
 * Checks the generated pictures: body textures must tile without a visible seam and, where marked,
 * carry a hue, while the spot and the icons must be opaque in the middle and transparent at the
 * edge or corner. The images are made small and inspected in memory through their RGBA bytes.
 * Unknown names must give an empty image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tools/gen/synth.h"
#include "tools/gen/textures.h"

namespace {

// Mean absolute channel difference between two pixel columns (or rows).
double lineDiff(const engine::Image& img, bool columns, int a, int b) {
  double sum = 0;
  // The width serves as the length of both rows and columns, so the image must be square. Alpha is
  // left out of the sum.
  for (int i = 0; i < img.width; ++i)
    for (int c = 0; c < 3; ++c) {
      const uint8_t* p = columns ? img.at(a, i) : img.at(i, a);
      const uint8_t* q = columns ? img.at(b, i) : img.at(i, b);
      sum += std::abs(int(p[c]) - int(q[c]));
    }
  return sum / (img.width * 3);
}

TEST(BodyTextures, DistinctSeamlessAndHued) {
  const int n = 96;
  std::set<std::string> names;
  for (const auto& t : gen::bodyTextures()) {
    SCOPED_TRACE(t.name);
    names.insert(t.name);
    engine::Image img = gen::makeBodyTexture(t.name, n);
    ASSERT_EQ(img.width, n);
    // Across the wrap the picture changes no more than between neighbouring pixels inside it.
    double inside = (lineDiff(img, true, n / 2, n / 2 + 1) + lineDiff(img, false, n / 2, n / 2 + 1)) / 2;
    // The limit scales with the texture's own detail, and the constant leaves room for nearly flat
    // ones. With an inside difference of 4 the seam may differ by 4 * 2.5 + 4 = 14 levels out of
    // 255.
    EXPECT_LE(lineDiff(img, true, n - 1, 0), inside * 2.5 + 4);
    EXPECT_LE(lineDiff(img, false, n - 1, 0), inside * 2.5 + 4);
    if (t.clearHue) {
      gen::Rgb avg{0, 0, 0};
      for (int i = 0; i < n * n; ++i) {
        const uint8_t* p = img.pixels.data() + i * 4;
        // Each pixel is weighted by 1 / (n * n), 1/9216 here, so the running sum ends as the mean
        // colour.
        avg = avg + gen::Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f} * (1.0f / (n * n));
      }
      // Index 1 is the saturation. It is 0 for a grey average, where a hue would mean nothing.
      EXPECT_GT(gen::toHsv(avg)[1], 0.12f) << "the average colour must carry a hue";
    }
  }
  // Names are gathered in a set, so a repeated name does not help to reach this count.
  EXPECT_GE(names.size(), 16u);
  EXPECT_TRUE(gen::makeBodyTexture("Slime_Nothing", n).empty());
}

TEST(OtherTextures, KindsSpotAndIcons) {
  for (const auto& k : gen::objectKinds()) EXPECT_EQ(gen::makeKindTexture(k, 32).width, 32) << k;
  engine::Image spot = gen::makeSpotTexture(64);
  EXPECT_EQ(spot.at(0, 0)[3], 0);
  EXPECT_EQ(spot.at(63, 32)[3], 0);
  EXPECT_EQ(spot.at(32, 32)[3], 255);
  EXPECT_EQ(spot.at(32, 32)[0], 255);
  for (const auto& i : gen::uiIcons()) {
    engine::Image icon = gen::makeUiIcon(i, 64);
    // The size is asserted before pixels are read, since an empty image has none at these
    // positions.
    ASSERT_EQ(icon.width, 64) << i;
    EXPECT_EQ(icon.at(0, 0)[3], 0) << i << ": corners are transparent";
    EXPECT_EQ(icon.at(32, 32)[3], 255) << i;
  }
  EXPECT_TRUE(gen::makeUiIcon("nothing", 64).empty());
}

}  // namespace
