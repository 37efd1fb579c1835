// The selection grid built from the full catalogue (every icon read and decoded), with icons
// decoded on worker threads and on the main thread; and switching to a catalogue slime, from the
// click on its grid entry to the end of the first frame that shows it (drawn headless).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/gpu.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/play/slime_apply.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"

namespace {

const std::string kContent = std::string(SLIME_SOURCE_DIR) + "/content";

engine::Platform* platform() {
  static std::unique_ptr<engine::Platform> p = [] {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = {540, 960};
    return engine::createPlatform(o);
  }();
  return p.get();
}

// The play scene with the real catalogue and a fresh data folder; drawn when `draw` and a
// context can be had.
struct Play {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "slime-bench-collection";
  game::GameContext context;
  engine::Engine eng{{.resourceRoot = kContent + "/resources", .seed = 1}};
  engine::components::RenderSystem render;
  engine::Input input;
  bool drawn = false;
  bool ok = false;

  explicit Play(bool draw) {
    engine::log::setStderrLevel(engine::log::Level::Error);
    std::filesystem::remove_all(data);
    engine::setFolders({.data = data,
                        .appFiles = kContent + "/app-files",
                        .resources = kContent + "/resources",
                        .temp = data / "tmp"});
    engine::services().resetToDefaults();
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    game::RegisterSimComponents(eng.registry(), context);
    game::RegisterDataApply(eng.registry(), context);
    game::RegisterCollectionComponents(eng.registry(), context);
    game::RegisterShellComponents(eng.registry(), context);
    game::RegisterCreateComponents(eng.registry(), context);
    game::RegisterPhotoComponents(eng.registry(), context);
    engine::components::setInput(&input);
    engine::components::Camera::setScreenSize({540, 960});
    drawn = draw && platform() && render.init();
    if (drawn) eng.setHooks({.render = [this] { render.render(eng.scene(), {540, 960}); }});
    context.constants.IsDemo = true;
    ok = eng.loadScene(kContent + "/scenes/play.json").ok;
    game::SkipMenuStart(eng.scene(), context);
    if (ok) Frame();
    ok = ok && context.slimer && context.catalogue;
  }
  ~Play() {
    eng.scene().clearAll();
    eng.setHooks({});
    if (drawn) render.shutdown();
    engine::components::setInput(nullptr);
    engine::setFolders({});
    std::filesystem::remove_all(data);
    engine::log::setStderrLevel(engine::log::Level::Info);
  }
  void Frame() {
    input.apply({}, 1.f / 40);
    eng.frame(1.0 / 40);
    if (drawn) glFinish();
  }
  game::SlimeCollection& C() { return *static_cast<game::SlimeCollection*>(context.catalogue); }
};

// range(0): icon decoding threads (0: as many as useful, 1: the main thread).
void BM_CreateSlimeList(benchmark::State& state) {
  Play p(false);
  if (!p.ok) return state.SkipWithError("no play scene");
  p.C().iconDecodeThreads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    p.C().CreateSlimeList();
    state.PauseTiming();
    p.eng.scene().flushDestroyed();
    state.ResumeTiming();
  }
  state.counters["entries"] = p.C().lastBuild.entries;
  state.counters["iconsDecoded"] = p.C().lastBuild.iconsDecoded;
  state.counters["iconsMissing"] = p.C().lastBuild.iconsMissing;
}
BENCHMARK(BM_CreateSlimeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Click on a catalogue entry (alternating two slimes) to the end of the next drawn frame.
void BM_SwitchToCatalogueSlime(benchmark::State& state) {
  Play p(true);
  if (!p.ok) return state.SkipWithError("no play scene");
  if (!p.drawn) state.SetLabel("not drawn: no graphics context");
  const char* names[] = {"galaxy", "glitter-bomb"};
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.C().ShowSlimeSelection();
    p.Frame();
    engine::GameObject* button = nullptr;
    for (const game::SlimeUIElement& e : p.C().slimeListElems)
      if (e.name == names[i % 2]) button = p.eng.scene().resolve(e.ListButton);
    ++i;
    state.ResumeTiming();
    if (button) button->getComponent<engine::ui::Button>()->click();
    p.Frame();
  }
}
BENCHMARK(BM_SwitchToCatalogueSlime)->Unit(benchmark::kMillisecond);

}  // namespace
