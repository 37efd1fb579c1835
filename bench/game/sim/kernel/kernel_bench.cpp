// Kernel step on the default grid: idle, one fast circling finger, one and two fast fingers,
// every interior vertex in reach. Each benchmark reports the mean time of every stage
// (counters, microseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/sim/kernel/kernel.h"

namespace {

class BenchHost final : public sim::Host {
 public:
  bool IsBubbleCentreVisible(Vec3) override { return true; }
  bool IsBubbleSoundPlaying() override { return false; }
};

// A finger sweeping back and forth across the body, `speed` body units per frame.
Vec3 FingerAt(int frame, float speed, float y, float phase) {
  const float span = 6.f;
  float s = std::fmod(static_cast<float>(frame) * speed + phase, 2.f * span);
  if (s > span) s = 2.f * span - s;
  return {s - span * 0.5f, y, 0.f};
}

// One fast finger circling the body's middle: an ellipse of 3 x 5.4 body units, 0.666 radians
// a frame (the trace scenario fast_circle).
Vec3 CircleAt(int frame) {
  const float a = 0.666f * static_cast<float>(frame);
  return {3.f * std::cos(a), 5.4f * std::sin(a), 0.f};
}

void RunScenario(benchmark::State& bs, int fingers, float radius, bool worker = false,
                 bool circle = false) {
  sim::Kernel k;
  k.SetWorkerEnabled(worker);
  sim::Params p;
  p.fingerRadius = radius;
  k.SetParams(p);
  BenchHost host;
  sim::SeededRandom random(1);
  sim::Profile profile;
  std::vector<double> sum(static_cast<int>(sim::Stage::Count), 0.0);
  std::vector<sim::Touch> touches(fingers);
  int frame = 0;
  // Warm up into a moving body.
  auto one = [&](sim::Profile* prof) {
    for (int f = 0; f < fingers; ++f) {
      sim::Touch& t = touches[f];
      t.index = f;
      t.held = true;
      t.heldBefore = frame > 0;
      const float y = f == 0 ? -2.f : 3.f;
      t.prev = FingerAt(frame, 2.f, y, 1.5f * f);
      t.cur = FingerAt(frame + 1, 2.f, y, 1.5f * f);
      if (radius > 5.f) t.prev = t.cur = {0.f, 0.f, 0.f};
      if (circle) t.prev = CircleAt(frame), t.cur = CircleAt(frame + 1);
    }
    sim::FrameInput in;
    in.touches = touches;
    in.now = static_cast<float>(frame) * 0.025f;
    k.Step(in, host, random, prof);
    ++frame;
  };
  for (int i = 0; i < 20; ++i) one(nullptr);
  for (auto _ : bs) {
    one(&profile);
    for (size_t s = 0; s < sum.size(); ++s) sum[s] += static_cast<double>(profile.ns[s]);
    benchmark::DoNotOptimize(k.state().newPos().data());
  }
  double total = 0;
  for (double v : sum) total += v;
  for (size_t s = 0; s < sum.size(); ++s) {
    bs.counters[std::string(sim::kStageNames[s]) + "_us"] =
        sum[s] / static_cast<double>(bs.iterations()) / 1000.0;
    bs.counters[std::string(sim::kStageNames[s]) + "_pct"] = total > 0 ? 100.0 * sum[s] / total : 0;
  }
}

void bench_kernel_idle(benchmark::State& s) { RunScenario(s, 0, 1.f); }
void bench_kernel_one_fast_finger(benchmark::State& s) { RunScenario(s, 1, 1.f); }
// The same with the upper half of the spring sweep on the kernel's worker thread (wall time).
void bench_kernel_one_fast_finger_worker(benchmark::State& s) { RunScenario(s, 1, 1.f, true); }
void bench_kernel_two_fast_fingers(benchmark::State& s) { RunScenario(s, 2, 1.f); }
// A finger at the centre whose reach (0.811 x 12 body units) covers the whole interior.
void bench_kernel_all_in_reach(benchmark::State& s) { RunScenario(s, 1, 12.f); }

void bench_kernel_fast_circle(benchmark::State& s) { RunScenario(s, 1, 1.f, false, true); }
// With the worker: wall time, and the CPU time of both threads.
void bench_kernel_fast_circle_worker(benchmark::State& s) { RunScenario(s, 1, 1.f, true, true); }

BENCHMARK(bench_kernel_idle)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_kernel_fast_circle)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_kernel_fast_circle_worker)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(bench_kernel_one_fast_finger)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_kernel_one_fast_finger_worker)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(bench_kernel_two_fast_fingers)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_kernel_all_in_reach)->Unit(benchmark::kMicrosecond);

}  // namespace
