/*
 * Supplies the randomness, tileable noise and colour conversions that the generators build on.
 * Lattice points are hashed to fixed values, and value noise blends four of them while cell noise
 * compares nine neighbouring cells. Both wrap lattice indices before hashing, so a pattern repeats
 * when x or y grows by 1. The noise functions keep no state and depend on their arguments alone;
 * Rng advances its own state, so its results depend on call order.
 */
#include "tools/gen/synth.h"

#include <algorithm>

namespace gen {

Rgb hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

Rgb hsv(float h, float s, float v) {
  h = fract(h) * 6.0f;
  // A tiny negative hue can round to 1 in fract and give h = 6; the modulo sends it back to sector
  // 0, red.
  int i = static_cast<int>(h) % 6;
  float f = h - std::floor(h);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

std::array<float, 3> toHsv(Rgb c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  float d = mx - mn, h = 0;
  if (d > 1e-6f) {
    if (mx == c.r) h = (c.g - c.b) / d;
    else if (mx == c.g) h = 2 + (c.b - c.r) / d;
    else h = 4 + (c.r - c.g) / d;
    // The red branch can be negative: r = 1, g = 0, b = 0.5 gives -0.5, which wraps to about
    // 0.917.
    h = fract(h / 6.0f);
  }
  return {h, mx > 0 ? d / mx : 0, mx};
}

uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

float hash01(int x, int y, uint32_t seed) {
  uint32_t h = hash32(static_cast<uint32_t>(x) * 0x8da6b343U ^ hash32(static_cast<uint32_t>(y) * 0xd8163841U ^ seed));
  // Keeps 24 bits, which a float holds exactly, so the result stays below 1.
  return (h >> 8) * (1.0f / 16777216.0f);
}

uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

float Rng::uniform(float a, float b) { return a + (b - a) * ((next() >> 40) * (1.0f / 16777216.0f)); }

int Rng::range(int a, int b) { return b <= a ? a : a + static_cast<int>(next() % static_cast<uint64_t>(b - a)); }

// C++ remainders keep the sign, so -1 with p = 4 gives -1, then 3. p must be positive.
static int wrap(int i, int p) { return ((i % p) + p) % p; }

float tileNoise(float x, float y, int period, uint32_t seed) { return tileNoise2(x, y, period, period, seed); }

float tileNoise2(float x, float y, int px, int py, uint32_t seed) {
  float fx = x * px, fy = y * py;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  auto q = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  float sx = q(tx), sy = q(ty);
  int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
  float a = hash01(x0, y0, seed), b = hash01(x1, y0, seed), c = hash01(x0, y1, seed), d = hash01(x1, y1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float tileFbm(float x, float y, int period, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Doubling a whole period keeps each octave tileable; dividing by norm below keeps the
    // weighted average in range.
    sum += amp * tileNoise(x, y, period << o, seed + 977u * o);
    norm += amp;
    amp *= gain;
  }
  return sum / norm;
}

Cell tileCells(float x, float y, int period, uint32_t seed, float jitter) {
  float fx = x * period, fy = y * period;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  Cell c{1e9f, 1e9f, 0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int cx = ix + dx, cy = iy + dy;
      // Hashes use the wrapped cell but positions the unwrapped one, so distances stay correct
      // across the tile edge.
      int wx = wrap(cx, period), wy = wrap(cy, period);
      float px = cx + 0.5f + (hash01(wx, wy, seed) - 0.5f) * jitter;
      float py = cy + 0.5f + (hash01(wx, wy, seed ^ 0x5bd1e995u) - 0.5f) * jitter;
      float ddx = fx - px, ddy = fy - py;
      float d = std::sqrt(ddx * ddx + ddy * ddy);
      if (d < c.d1) {
        c.d2 = c.d1;
        c.d1 = d;
        c.id = hash01(wx, wy, seed ^ 0x27d4eb2fu);
        c.fx = ddx;
        c.fy = ddy;
      } else if (d < c.d2) {
        c.d2 = d;
      }
    }
  return c;
}

}  // namespace gen
