#pragma once
// The one seeded generator every random draw comes from (reproducible across runs and machines).
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { reseed(seed); }
  void reseed(std::uint64_t seed) { gen_.seed(std::uint32_t(seed ^ (seed >> 32))); }

  /// A float from a to b, both ends included.
  float range(float a, float b) {
    float u = value();
    return u >= 1.0f ? b : a + (b - a) * u;
  }
  /// An integer from a to b, b excluded; a when b <= a.
  int range(int a, int b) {
    if (b <= a) return a;
    return a + int(below(std::uint32_t(std::int64_t(b) - a)));
  }
  /// A float from 0 to 1, both ends included.
  float value() { return float(next() >> 8) / float(0xFFFFFF); }
  /// 32 random bits.
  std::uint32_t next() { return std::uint32_t(gen_()); }

 private:
  // Unbiased draw from 0..n-1 (n > 0) by rejection.
  std::uint32_t below(std::uint32_t n) {
    std::uint32_t limit = std::uint32_t(-n) % n;  // 2^32 mod n
    for (;;) {
      std::uint32_t r = next();
      if (r >= limit) return r % n;
    }
  }
  std::mt19937 gen_;
};

}  // namespace engine
