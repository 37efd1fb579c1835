// Cost of one frame of the touch layer and of reading a touch script.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/input/scripted_touch_source.h"
#include "engine/input/touch_input.h"

namespace {

// Measures two separate costs of touch handling: feeding a frame of finger moves to the touch
// layer, and parsing a long script text into a touch source. Both prepare their input before the
// timed loop.
void BM_TouchFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  engine::TouchInput touches;
  std::vector<engine::TouchEvent> events;
  for (int i = 0; i < n; ++i) events.push_back({i, engine::TouchPhase::Down, {float(i), 0}});
  // The fingers go down once, untimed, so the moves in the loop belong to touches that have
  // already begun.
  touches.beginFrame(events, 0.025f);
  float x = 0;
  for (auto _ : state) {
    x += 1;
    for (int i = 0; i < n; ++i) events[std::size_t(i)] = {i, engine::TouchPhase::Moved, {x, float(i)}};
    touches.beginFrame(events, 0.025f);
    benchmark::DoNotOptimize(touches.touches().data());
  }
}
BENCHMARK(BM_TouchFrame)->Arg(1)->Arg(10);

void BM_ParseScript(benchmark::State& state) {
  std::string script = R"({"touches":[{"index":0,"phase":"down","x":270,"y":480}]})"
                       "\n";
  for (int i = 0; i < 9998; ++i)
    script += R"({"touches":[{"index":0,"phase":"moved","x":)" + std::to_string(270 + i % 100) +
              R"(,"y":480}],"keys":["LeftShift"]})"
              "\n";
  script += R"({"touches":[{"index":0,"phase":"up"}]})";
  for (auto _ : state) {
    auto r = engine::ScriptedTouchSource::parse(script);
    benchmark::DoNotOptimize(r.source.get());
  }
  // One down line, 9,998 moves and one up line make 10,000 per parse.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParseScript)->Unit(benchmark::kMillisecond);

}  // namespace
