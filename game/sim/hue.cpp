/*
 * Splits RGBA8 pixels into hue, saturation and value planes once, then builds opaque pixels from
 * those planes for as many colours as are wanted. GetPixelHSVs fills the planes, GetAverageHue
 * finds a texture's own hue, HueShift turns that and a target hue into a shift, and RecolourPixels
 * applies the shift. Recolouring reads the planes and leaves them unchanged, so repeated
 * recolourings start from the same values and add up no rounding.
 */
#include "game/sim/hue.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>

// The two per-pixel loops are built twice on x86-64 (AVX2 and the baseline) and the loader
// picks one for the machine; elsewhere they are plain loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define SLIME_PIXEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SLIME_PIXEL_CLONES
#endif

namespace game {
namespace {

// frac(x) for x >= 0 (the remainder of x divided by 1).
inline float Frac(float x) { return x - std::floor(x); }

// One channel of the hexcone formula: v - v s clamp(min(k, 4 - k), 0, 1), k = (n + 6h) mod 6.
inline float Channel(float n, float h6, float v, float vs) {
  // n is at most 5 and h6 at most 6, so one subtraction does the modulo. Pure red (h 0, v 255, s
  // 1): n = 5 gives m = 0 and 255; n = 3 and n = 1 give m = 1 and 0.
  float k = n + h6;
  k = k >= 6.f ? k - 6.f : k;
  float m = k < 4.f - k ? k : 4.f - k;
  m = m < 0.f ? 0.f : (m > 1.f ? 1.f : m);
  return v - vs * m;
}

static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian words");
constexpr std::size_t kBlock = 256;  // pixels converted into a local block before the copy out

// The two choices are template arguments so that the loop body has no per-pixel test of them and
// can be vectorised.
template <bool kKeepHue, bool kScaleSat>
inline void RecolourLoop(const float* __restrict h, const float* __restrict s, const float* __restrict v,
                         std::size_t n, float shift, float saturation, uint32_t* __restrict out) {
  for (std::size_t i = 0; i < n; ++i) {
    float hh = h[i];
    if constexpr (!kKeepHue) {
      hh = shift + hh;
      hh = hh >= 1.f ? hh - 1.f : hh;  // shift and hue both lie in 0..1
      // Matters when shift and hue are both 1: 2 becomes 1, then 0.
      hh = hh >= 1.f ? hh - 1.f : hh;
    }
    float ss = s[i];
    if constexpr (kScaleSat) {
      ss = ss * saturation;
      // A product past 1 wraps round instead of stopping at full saturation: 0.8 x 1.5 = 1.2
      // becomes 0.2.
      ss = ss - std::floor(ss);
    }
    // Channels in byte units: with v and s in 0..1 every channel lies in 0..255.
    ss = ss < 0.f ? 0.f : (ss > 1.f ? 1.f : ss);
    float vv = v[i];
    vv = vv < 0.f ? 0.f : (vv > 1.f ? 1.f : vv);
    const float v255 = vv * 255.f;
    const float vs255 = v255 * ss;
    const float h6 = hh * 6.f;
    // Adding 0.5 and truncating rounds to nearest because channels are not negative; 255.5 still
    // truncates to 255.
    const uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(Channel(5.f, h6, v255, vs255) + 0.5f));
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(Channel(3.f, h6, v255, vs255) + 0.5f));
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(Channel(1.f, h6, v255, vs255) + 0.5f));
    // Red goes in the lowest byte, so a little-endian store leaves R, G, B, A in memory; alpha is
    // set to 255.
    out[i] = r | (g << 8) | (b << 16) | 0xFF000000u;
  }
}

SLIME_PIXEL_CLONES
void RecolourBlock(const float* __restrict h, const float* __restrict s, const float* __restrict v,
                   std::size_t n, float shift, bool keepHue, bool scaleSat, float saturation,
                   uint32_t* __restrict out) {
  if (keepHue) {
    if (scaleSat) RecolourLoop<true, true>(h, s, v, n, shift, saturation, out);
    else RecolourLoop<true, false>(h, s, v, n, shift, saturation, out);
  } else {
    if (scaleSat) RecolourLoop<false, true>(h, s, v, n, shift, saturation, out);
    else RecolourLoop<false, false>(h, s, v, n, shift, saturation, out);
  }
}

SLIME_PIXEL_CLONES
void HsvBlock(const uint8_t* __restrict px, std::size_t n, float* __restrict h, float* __restrict s,
              float* __restrict v) {
  constexpr float kInv = 1.f / 255.f;
  for (std::size_t i = 0; i < n; ++i) {
    const float r = px[4 * i] * kInv, g = px[4 * i + 1] * kInv, b = px[4 * i + 2] * kInv;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    // Grey has no spread; dividing by 1 instead of 0 keeps the arithmetic finite, and its hue is
    // then set to 0.
    const float safeD = d > 0.f ? d : 1.f;
    float hh;
    // Hue in sixths of a turn, centred on 0 for red, 2 for green and 4 for blue. Red 1, green 0,
    // blue 0.5 gives -0.5, so -0.083, which wraps to 0.917.
    if (mx == r) hh = (g - b) / safeD;
    else if (mx == g) hh = 2.f + (b - r) / safeD;
    else hh = 4.f + (r - g) / safeD;
    hh = d > 0.f ? hh / 6.f : 0.f;
    hh = hh < 0.f ? hh + 1.f : hh;
    h[i] = hh;
    s[i] = mx > 0.f ? d / mx : 0.f;
    v[i] = mx;
  }
}

}  // namespace

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
  const float mx = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  const float d = mx - mn;
  v = mx;
  s = mx > 0.f ? d / mx : 0.f;
  if (!(d > 0.f)) {
    h = 0.f;
    return;
  }
  float hh;
  if (mx == r) hh = (g - b) / d;
  else if (mx == g) hh = 2.f + (b - r) / d;
  else hh = 4.f + (r - g) / d;
  hh /= 6.f;
  h = hh < 0.f ? hh + 1.f : hh;
}

ColorRGBA HsvToRgb(float h, float s, float v) {
  // Frac lets hues outside 0..1 in: 1 gives the same red as 0, and -0.25 acts as 0.75.
  const float h6 = Frac(h) * 6.f;
  const float vs = v * s;
  return {Channel(5.f, h6, v, vs), Channel(3.f, h6, v, vs), Channel(1.f, h6, v, vs), 1.f};
}

void GetPixelHSVs(std::span<const uint8_t> rgba8, HsvPlanes& out) {
  const std::size_t n = rgba8.size() / 4;
  out.h.resize(n);
  out.s.resize(n);
  out.v.resize(n);
  HsvBlock(rgba8.data(), n, out.h.data(), out.s.data(), out.v.data());
}

float GetAverageHue(std::span<const uint8_t> rgba8) {
  const std::size_t n = rgba8.size() / 4;
  if (n == 0) return 0.f;
  uint64_t sum[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    sum[0] += rgba8[4 * i];
    sum[1] += rgba8[4 * i + 1];
    sum[2] += rgba8[4 * i + 2];
  }
  const double scale = 1.0 / (255.0 * static_cast<double>(n));
  float h, s, v;
  RgbToHsv(static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
           static_cast<float>(sum[2] * scale), h, s, v);
  return h;
}

float HueShift(float hue, float defaultHue) {
  // Moving 0.7 to 0.1 gives -0.6, wrapped to 0.4; recolouring then turns 0.7 + 0.4 = 1.1 into 0.1.
  float shift = hue - defaultHue;
  if (shift > 1.f) shift -= 1.f;
  else if (shift < 0.f) shift += 1.f;
  return shift;
}

void RecolourPixels(const HsvPlanes& hsv, float shift, bool keepHue, float saturation,
                    std::span<uint8_t> outRgba8) {
  const std::size_t n = std::min(hsv.size(), outRgba8.size() / 4);
  // Both -1 and 0 mean that saturation is left as analysed.
  const bool scaleSat = saturation != -1.f && saturation != 0.f;
  uint32_t block[kBlock];
  for (std::size_t i = 0; i < n; i += kBlock) {
    // The last block may be short: 600 pixels go as 256, 256 and 88.
    const std::size_t m = std::min(kBlock, n - i);
    RecolourBlock(hsv.h.data() + i, hsv.s.data() + i, hsv.v.data() + i, m, shift, keepHue,
                  scaleSat, saturation, block);
    std::memcpy(outRgba8.data() + 4 * i, block, 4 * m);
  }
}

}  // namespace game
