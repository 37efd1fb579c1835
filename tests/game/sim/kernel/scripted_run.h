#pragma once
// One scripted run used by the golden test and the allocation test: two fingers, a lift with
// stickiness, sticky bubbles popped by a finger, refraction and flip protection, parameter
// changes during the run.
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/sim/kernel/kernel.h"

namespace simtest {

/// Sine for the finger paths from exact operations only (fmod, + - * /): the C libraries'
/// sinf differ in the last bit between platforms, and the run must give the same bits on each.
constexpr double kPathPi = 3.14159265358979323846;
inline float PathSine(double x) {
  constexpr double kPi = kPathPi;
  double r = std::fmod(x, 2.0 * kPi);
  if (r > kPi) r -= 2.0 * kPi;
  if (r < -kPi) r += 2.0 * kPi;
  const double r2 = r * r;
  double term = r, sum = r;
  for (int n = 1; n < 14; ++n) {
    term *= -r2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return static_cast<float>(sum);
}
inline float PathSin(float x) { return PathSine(x); }
inline float PathCos(float x) { return PathSine(static_cast<double>(x) + 0.5 * kPathPi); }

class ScriptHost final : public sim::Host {
 public:
  int frame = 0;
  bool IsBubbleCentreVisible(Vec3 p) override { return p.x < 3.f; }
  bool IsBubbleSoundPlaying() override { return frame % 3 == 0; }
};

/// Runs `frames` frames (with the kernel's worker thread when `worker`); gives FNV-1a over the
/// per-frame state hashes, and calls `each` after every step.
template <class Each>
uint64_t ScriptedRun(int frames, Each&& each, bool worker = false) {
  sim::Kernel k;
  k.SetWorkerEnabled(worker);
  sim::Params p;
  p.isStickyBubble = true;
  p.bubbleFrequency = 0.9f;  // an attempt every 25 frames on average
  p.refractionLevel = 0.3f;
  p.flipProtectionLevel = sim::FlipProtectionLevel::Med;
  p.materialStickiness = 0.4f;
  p.applyInitialForces = true;
  k.SetParams(p);
  sim::SeededRandom random(42);
  k.Rebuild(sim::GridDef{}, &random);
  ScriptHost host;
  std::vector<sim::Touch> touches;
  touches.reserve(4);
  uint64_t h = 0xcbf29ce484222325ull;
  for (int f = 0; f < frames; ++f) {
    host.frame = f;
    touches.clear();
    const float t = static_cast<float>(f);
    // Finger 0: circles, lifted every 40 frames for 5 frames.
    const int phase = f % 40;
    if (phase < 36) {
      sim::Touch a;
      a.index = 0;
      a.held = phase < 35;
      a.heldBefore = phase > 0;
      a.prev = {2.5f * PathCos(0.11f * (t - 1)), 4.f * PathSin(0.07f * (t - 1)), 0};
      a.cur = {2.5f * PathCos(0.11f * t), 4.f * PathSin(0.07f * t), 0};
      touches.push_back(a);
    }
    // Finger 1: fast swipes in the lower half.
    if (f > 30 && f < 150) {
      sim::Touch b;
      b.index = 1;
      b.held = f < 149;
      b.heldBefore = f > 31;
      b.prev = {-3.f + 0.05f * static_cast<float>((f - 1) % 120), -5.f, 0};
      b.cur = {-3.f + 0.05f * static_cast<float>(f % 120), -5.f + 0.02f * t, 0};
      touches.push_back(b);
    }
    if (f == 100) {
      sim::Params q = k.params();
      q.tightnessFactor = 1.3f;
      q.flipProtectionLevel = sim::FlipProtectionLevel::High;
      q.physicsSpeed = 0.6f;
      k.SetParams(q);
    }
    if (f == 160) {
      sim::Params q = k.params();
      q.refractionLevel = 0.f;
      q.flipProtectionLevel = sim::FlipProtectionLevel::Low;
      q.fingerRadius = 1.6f;
      k.SetParams(q);
    }
    sim::FrameInput in;
    in.touches = touches;
    in.dt = f % 7 == 0 ? 0.03f : 0.025f;
    in.now = t * 0.025f;
    in.onboardPanelShown = f < 20;
    k.Step(in, host, random);
    const uint64_t fh = k.Hash();
    h ^= fh;
    h *= 0x100000001b3ull;
    each(k);
  }
  return h;
}

}  // namespace simtest
