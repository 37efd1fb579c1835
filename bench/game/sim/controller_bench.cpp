// The controller's own costs on the real play scene, headless (no GL: rendering apart).
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include <benchmark/benchmark.h>

#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/play/slime_pager.h"
#include "game/sim/hue.h"
#include "game/collection/slime_collection.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

// Every allocation of the process is counted, so a benchmark can report its allocations per
// frame.
std::atomic<uint64_t> gAllocations{0};

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using game::Slimer;

// The play scene without the definition apply, no audio device and no interface input step.
struct Play : support::PlayScene {
  Play() : support::PlayScene({.definitions = false, .interfaceInput = false, .audio = false, .quiet = true, .load = true}) {}
};

// One finger circling fast (about 80 px a frame: five sub-steps) over the body, with 1,000
// embedded objects riding on it. The whole engine frame is timed: input, the controller's
// frame step (kernel, events, objects, mesh arrays), sequences and late updates. Argument: the
// kernel's worker thread on (1) or off (0).
void BM_ControllerFrameFastFinger1000Objects(benchmark::State& state) {
  Play p;
  Slimer& s = p.S();
  s.kernel().SetWorkerEnabled(state.range(0) != 0);
  s.childCount = 1000;
  s.CreateAllChildObjects();
  p.eng.scene().flushDestroyed();
  engine::InputFrame down;
  down.touches.push_back({.index = 0, .phase = engine::TouchPhase::Down, .position = {540, 960}});
  p.Frame(down);
  int k = 0;
  sim::Profile total{};
  engine::InputFrame f;
  f.touches.push_back({.index = 0, .phase = engine::TouchPhase::Moved});
  const uint64_t allocationsBefore = gAllocations.load();
  for (auto _ : state) {
    const float a = 0.2f * static_cast<float>(k++);
    f.touches[0].position = {540 + 250 * std::cos(a), 960 + 400 * std::sin(a)};
    p.Frame(f);
    for (size_t i = 0; i < total.ns.size(); ++i) total.ns[i] += s.profile().ns[i];
  }
  const uint64_t allocations = gAllocations.load() - allocationsBefore;
  for (size_t i = 0; i < total.ns.size(); ++i)
    state.counters[std::string("us_") + sim::kStageNames[i]] =
        benchmark::Counter(static_cast<double>(total.ns[i]) * 1e-3 / static_cast<double>(state.iterations()));
  state.counters["objects"] = static_cast<double>(s.children->size());
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ControllerFrameFastFinger1000Objects)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A rebuild with the 1024 x 1024 body texture: grid, springs, mesh, texture analysis and 1,000
// embedded objects (the previous ones are destroyed between iterations, untimed).
void BM_Rebuild1024Texture1000Objects(benchmark::State& state) {
  Play p;
  Slimer& s = p.S();
  s.childCount = 1000;
  for (auto _ : state) {
    s.Init();
    state.PauseTiming();
    p.eng.scene().flushDestroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Rebuild1024Texture1000Objects)->Unit(benchmark::kMillisecond);

// The texture analysis alone (hue, saturation and value of 1024 x 1024 pixels).
void BM_AnalysePixels1024(benchmark::State& state) {
  std::vector<uint8_t> px(1024 * 1024 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  game::HsvPlanes hsv;
  for (auto _ : state) {
    game::GetPixelHSVs(px, hsv);
    benchmark::DoNotOptimize(hsv.h.data());
  }
}
BENCHMARK(BM_AnalysePixels1024)->Unit(benchmark::kMillisecond);

// The recolouring's conversion of 1024 x 1024 pixels (hue rotated, saturation scaled).
void BM_RecolourConversion1024(benchmark::State& state) {
  std::vector<uint8_t> px(1024 * 1024 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  game::HsvPlanes hsv;
  game::GetPixelHSVs(px, hsv);
  std::vector<uint8_t> out(px.size());
  float hue = 0;
  for (auto _ : state) {
    hue = std::fmod(hue + 0.137f, 1.f);
    game::RecolourPixels(hsv, hue, false, state.range(0) ? 0.7f : -1.f, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RecolourConversion1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole recolouring of the body's 1024 x 1024 texture: conversion and the hand-over of the
// pixels to the texture (the GPU upload itself happens at the next draw, apart).
void BM_RecolourBodyTexture1024(benchmark::State& state) {
  Play p;
  Slimer& s = p.S();
  float hue = 0;
  for (auto _ : state) {
    hue = std::fmod(hue + 0.137f, 1.f);
    s.ChangeTextureHueSaturation(hue, -1);
  }
}
BENCHMARK(BM_RecolourBodyTexture1024)->Unit(benchmark::kMillisecond);

}  // namespace
