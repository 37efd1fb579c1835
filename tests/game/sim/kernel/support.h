#pragma once
// Shared helpers of the kernel tests: floating-point traps, a scripted host and generator.
#include <cfenv>
#include <deque>
#include <string>
#include <vector>

#include "game/sim/kernel/kernel.h"

namespace simtest {

/// Traps invalid operations, divisions by zero and overflows while alive, so a NaN or an
/// infinity fails the test where it is made.
class FpTraps {
 public:
  FpTraps() {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~FpTraps() {
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  FpTraps(const FpTraps&) = delete;
  FpTraps& operator=(const FpTraps&) = delete;
};

/// A host whose answers the test sets.
class FakeHost final : public sim::Host {
 public:
  bool visible = true;
  bool bubbleSoundPlaying = false;
  int visibilityQueries = 0;
  bool IsBubbleCentreVisible(Vec3) override {
    ++visibilityQueries;
    return visible;
  }
  bool IsBubbleSoundPlaying() override { return bubbleSoundPlaying; }
};

/// A generator that replays queued integers (then falls back to a seeded one) and records
/// every draw's range.
class ScriptedRandom final : public sim::Random {
 public:
  std::deque<int> ints;
  std::deque<float> floats;
  std::vector<std::pair<int, int>> intDraws;
  int floatDraws = 0;
  float Range(float a, float b) override {
    ++floatDraws;
    if (floats.empty()) return fallback_.Range(a, b);
    const float v = floats.front();
    floats.pop_front();
    return v;
  }
  int Range(int a, int b) override {
    intDraws.emplace_back(a, b);
    if (ints.empty()) return fallback_.Range(a, b);
    const int v = ints.front();
    ints.pop_front();
    return v;
  }

 private:
  sim::SeededRandom fallback_{7};
};

/// A touch held in place or moved between two local points.
inline sim::Touch MakeTouch(Vec3 prev, Vec3 cur, bool held = true, bool heldBefore = true,
                            int index = 0) {
  sim::Touch t;
  t.index = index;
  t.held = held;
  t.heldBefore = heldBefore;
  t.prev = prev;
  t.cur = cur;
  return t;
}

}  // namespace simtest
