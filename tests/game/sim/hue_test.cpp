/*
 * Checks the conversion between RGB and HSV and the recolouring built on it. The recolouring tests
 * turn RGBA8 bytes into HsvPlanes with GetPixelHSVs, or fill the planes by hand, then pass them
 * with a hue shift and a saturation factor to RecolourPixels, which writes bytes again. Results
 * are compared as bytes or read back through RgbToHsv, so tolerances allow for rounding to 8 bits.
 * Hues are fractions of a full turn from 0 to 1.
 */
#include "game/sim/hue.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace game {
namespace {

// Channels must lie in 0 to 1, since the cast to a byte would wrap anything larger. Rounding is to
// nearest: 0.5 gives 127.5 and so 128.
std::vector<uint8_t> Pixels(std::initializer_list<ColorRGBA> colours) {
  std::vector<uint8_t> out;
  for (ColorRGBA c : colours) {
    for (float v : {c.r, c.g, c.b, c.a}) out.push_back(static_cast<uint8_t>(std::lround(v * 255)));
  }
  return out;
}

// Hue of an RGBA8 pixel.
float HueOf(const uint8_t* p) {
  float h, s, v;
  RgbToHsv(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, h, s, v);
  return h;
}

TEST(Hue, HsvRoundTripOverTheHexcone) {
  // The sixths are the corners of the hexcone. Grey has no hue of its own, and the last case fixes
  // it at 0 with saturation 0.
  struct Case { float h, s, v; ColorRGBA rgb; } cases[] = {
      {0.f, 1.f, 1.f, {1, 0, 0, 1}},       {1.f / 6, 1.f, 1.f, {1, 1, 0, 1}}, {2.f / 6, 1.f, 1.f, {0, 1, 0, 1}},
      {0.5f, 1.f, 1.f, {0, 1, 1, 1}},      {4.f / 6, 1.f, 0.5f, {0, 0, 0.5f, 1}},
      {5.f / 6, 0.5f, 1.f, {1, 0.5f, 1, 1}}, {0.f, 0.f, 0.3f, {0.3f, 0.3f, 0.3f, 1}}};
  for (const Case& c : cases) {
    const ColorRGBA rgb = HsvToRgb(c.h, c.s, c.v);
    EXPECT_NEAR(rgb.r, c.rgb.r, 1e-5f) << c.h;
    EXPECT_NEAR(rgb.g, c.rgb.g, 1e-5f) << c.h;
    EXPECT_NEAR(rgb.b, c.rgb.b, 1e-5f) << c.h;
    float h, s, v;
    RgbToHsv(rgb.r, rgb.g, rgb.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f);
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
  }
}

TEST(Hue, RecolouringToTheTexturesOwnHueGivesTheSourceBackOpaque) {
  // A few hundred pixels so the wide loop and its tail both run.
  std::vector<uint8_t> src;
  // The casts wrap modulo 256, which spreads the colours, and alpha alternates between 128 and 0.
  for (int i = 0; i < 301; ++i) {
    src.insert(src.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3),
                           static_cast<uint8_t>(i % 2 ? 0 : 128)});
  }
  HsvPlanes hsv;
  GetPixelHSVs(src, hsv);
  const float avg = GetAverageHue(src);
  std::vector<uint8_t> out(src.size());
  RecolourPixels(hsv, HueShift(avg, avg), false, -1.f, out);
  for (size_t i = 0; i < src.size(); i += 4) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i + k], src[i + k], 1) << i / 4;
    EXPECT_EQ(out[i + 3], 255) << "a transparent pixel comes back opaque";
  }
}

TEST(Hue, ShiftAndSaturationRules) {
  EXPECT_NEAR(HueShift(0.1f, 0.9f), 0.2f, 1e-6f);  // -0.8 + 1
  EXPECT_NEAR(HueShift(0.7f, 0.2f), 0.5f, 1e-6f);

  // The hue sum wraps (0.95 + 0.2 = 1.15 gives 0.15), and so does a saturation above 1 (0.8 x 2 =
  // 1.6 gives 0.6) instead of being clamped. Factors of 0 and -1 both leave saturation alone.
  struct Case { const char* what; float h, s, shift, sat; float wantH, wantS; } cases[] = {
      {"hue 0.95 rotated by 0.2", 0.95f, 1.f, 0.2f, -1.f, 0.15f, 1.f},
      {"saturation x 0.4", 0.3f, 0.5f, 0.f, 0.4f, 0.3f, 0.2f},
      {"saturation x 2 of 0.3", 0.3f, 0.3f, 0.f, 2.f, 0.3f, 0.6f},
      {"saturation x 2 of 0.8 wraps", 0.3f, 0.8f, 0.f, 2.f, 0.3f, 0.6f},
      {"saturation 0 keeps it", 0.3f, 0.8f, 0.f, 0.f, 0.3f, 0.8f},
  };
  for (const Case& c : cases) {
    HsvPlanes hsv{{c.h}, {c.s}, {1.f}};
    std::vector<uint8_t> out(4);
    RecolourPixels(hsv, c.shift, false, c.sat, out);
    float h, s, v;
    RgbToHsv(out[0] / 255.f, out[1] / 255.f, out[2] / 255.f, h, s, v);
    EXPECT_NEAR(h, c.wantH, 0.01f) << c.what;
    EXPECT_NEAR(s, c.wantS, 0.01f) << c.what;
  }
}

TEST(Hue, GreyStaysGreyAndHasHueZero) {
  const auto grey = Pixels({{0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}});
  EXPECT_EQ(GetAverageHue(grey), 0.f);
  HsvPlanes hsv;
  GetPixelHSVs(grey, hsv);
  std::vector<uint8_t> out(grey.size());
  RecolourPixels(hsv, 0.4f, false, 0.f, out);
  for (size_t i = 0; i < out.size(); i += 4) {
    EXPECT_EQ(out[i], out[i + 1]);
    EXPECT_EQ(out[i + 1], out[i + 2]);
    // With saturation 0 the shift of 0.4 has nothing to act on, so the bytes match exactly.
    EXPECT_EQ(out[i], grey[i]);
  }
}

TEST(Hue, KeepHueLeavesEveryHue) {
  const auto px = Pixels({{1, 0, 0, 1}, {0, 0.5f, 1, 1}});
  HsvPlanes hsv;
  GetPixelHSVs(px, hsv);
  std::vector<uint8_t> out(px.size());
  // The keep flag must override the shift of 0.33. Halving the saturation still leaves enough
  // colour to read a hue from.
  RecolourPixels(hsv, 0.33f, true, 0.5f, out);
  EXPECT_NEAR(HueOf(&out[0]), HueOf(&px[0]), 0.01f);
  EXPECT_NEAR(HueOf(&out[4]), HueOf(&px[4]), 0.01f);
}

}  // namespace
}  // namespace game
