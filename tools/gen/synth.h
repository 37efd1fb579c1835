#pragma once
// Small procedural helpers shared by the generators: seeded randomness, tileable noise, colour.
#include <array>
#include <cmath>
#include <cstdint>

namespace gen {

/// RGB colour in 0..1 (unclamped while mixing).
struct Rgb {
  float r = 0, g = 0, b = 0;
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
  Rgb operator*(Rgb o) const { return {r * o.r, g * o.g, b * o.b}; }
};

/// Linear mix of two colours.
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
/// Hex colour 0xRRGGBB.
Rgb hex(uint32_t rgb);
/// HSV (each 0..1) to RGB.
Rgb hsv(float h, float s, float v);
/// RGB to HSV (each 0..1).
std::array<float, 3> toHsv(Rgb c);

inline float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
inline float smoothstep(float a, float b, float x) {
  float t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
inline float fract(float x) { return x - std::floor(x); }

/// 32-bit integer hash (lowbias32).
uint32_t hash32(uint32_t x);
/// Hash of a lattice point and a seed to 0..1.
float hash01(int x, int y, uint32_t seed);

/// Small deterministic generator (splitmix64); the same seed gives the same content everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  /// Uniform in [a, b).
  float uniform(float a = 0, float b = 1);
  /// Uniform integer in [a, b).
  int range(int a, int b);

 private:
  uint64_t state_;
};

/// Value noise on a lattice of `period` cells per unit, periodic in x and y with period 1.
float tileNoise(float x, float y, int period, uint32_t seed);
/// Value noise with separate lattice periods along x and y (streaks), periodic with period 1.
float tileNoise2(float x, float y, int px, int py, uint32_t seed);
/// Fractal sum of tileNoise, `octaves` doublings starting at `period`; result about 0..1.
float tileFbm(float x, float y, int period, int octaves, uint32_t seed, float gain = 0.5f);
/// Distances to the nearest and second nearest feature point of a periodic cell grid (Worley).
struct Cell {
  float d1 = 0, d2 = 0;  ///< distances in cell units
  float id = 0;          ///< 0..1 hash of the nearest cell
  float fx = 0, fy = 0;  ///< offset of the point from the nearest feature, cell units
};
/// Periodic cellular noise with `period` cells per unit.
Cell tileCells(float x, float y, int period, uint32_t seed, float jitter = 0.9f);

}  // namespace gen
