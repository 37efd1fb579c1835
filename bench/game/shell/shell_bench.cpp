// The shell's costs headless, without GL (rendering apart): the launch scene from nothing to its
// first frame, the play scene from its load to a playable slime, and one frame of the menu and of
// the settings panel over the slime.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/shell/shell_components.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(SLIME_SOURCE_DIR) / "content";

// An engine with every component registered, the launch scene loaded and its first frame run.
void BM_LaunchSceneToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    support::PlayScene p({.audio = false, .quiet = true});
    p.eng.setSceneLoadHold([] { return true; });
    benchmark::DoNotOptimize(p.eng.loadScene(kContent / "scenes/launch.json").ok);
    p.Frame();
  }
}
BENCHMARK(BM_LaunchSceneToFirstFrame)->Unit(benchmark::kMillisecond);

// The play scene loaded and started until its slime takes touches.
void BM_HandOverToPlayableSlime(benchmark::State& state) {
  for (auto _ : state) {
    support::PlayScene p({.audio = false, .quiet = true, .menuStart = true});
    benchmark::DoNotOptimize(p.Load());
    p.Frame();
    benchmark::DoNotOptimize(p.S().startupComplete);
  }
}
BENCHMARK(BM_HandOverToPlayableSlime)->Unit(benchmark::kMillisecond);

// One whole frame with a panel shown over the slime (the interface's input step included).
void PanelFrame(benchmark::State& state, const char* panel) {
  support::PlayScene p({.audio = false, .quiet = true, .menuStart = true});
  p.context.constants.IsDemo = false;
  p.Load();
  for (int i = 0; i < 12; ++i) p.Frame();
  if (engine::GameObject* o = p.eng.scene().findPath(panel)) o->setActive(true);
  for (auto _ : state) p.Frame();
}
void BM_MenuFrame(benchmark::State& state) { PanelFrame(state, "Canvas/Menu"); }
void BM_SettingsFrame(benchmark::State& state) { PanelFrame(state, "Canvas/SettingsPanel"); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
