// The simulation kernel on its own: the golden scripted run's hash and the mean step time of a
// two-finger sweep. Built natively and to WebAssembly from the same source, so the two can be
// compared bit for bit and step for step.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/sim/kernel/kernel.h"
#include "tests/game/sim/kernel/scripted_run.h"

namespace {

class SweepHost final : public sim::Host {
 public:
  bool IsBubbleCentreVisible(Vec3) override { return true; }
  bool IsBubbleSoundPlaying() override { return false; }
};

Vec3 FingerAt(int frame, float y, float phase) {
  const float span = 6.f;
  float s = std::fmod(static_cast<float>(frame) * 2.f + phase, 2.f * span);
  if (s > span) s = 2.f * span - s;
  return {s - span * 0.5f, y, 0.f};
}

// Mean microseconds of one step with two fingers sweeping across the body.
double TwoFingerStepMicros(int steps) {
  sim::Kernel k;
  k.SetWorkerEnabled(false);
  SweepHost host;
  sim::SeededRandom random(1);
  std::vector<sim::Touch> touches(2);
  int frame = 0;
  auto step = [&] {
    for (int f = 0; f < 2; ++f) {
      sim::Touch& t = touches[f];
      t.index = f;
      t.held = true;
      t.heldBefore = frame > 0;
      const float y = f == 0 ? -2.f : 3.f;
      t.prev = FingerAt(frame, y, 1.5f * f);
      t.cur = FingerAt(frame + 1, y, 1.5f * f);
    }
    sim::FrameInput in;
    in.touches = touches;
    in.now = static_cast<float>(frame) * 0.025f;
    k.Step(in, host, random);
    ++frame;
  };
  for (int i = 0; i < 50; ++i) step();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) step();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / steps;
}

}  // namespace

int main() {
  const uint64_t hash = simtest::ScriptedRun(240, [](const sim::Kernel&) {});
  std::printf("kernel hash 0x%016" PRIx64 "\n", hash);
  std::printf("kernel step two fingers %.1f us\n", TwoFingerStepMicros(2000));
  std::fflush(stdout);
  return 0;
}
