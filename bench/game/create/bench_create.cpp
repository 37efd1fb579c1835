// The create workflow's costs on the real play scene, headless and drawn (slime and interface):
// a stirring frame against a normal play frame, the spread of the embedded-object build over the
// stirring frames, and the save of a created slime (file, icon, grid refresh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/gpu.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/play/slime_apply.h"
#include "game/context/game_context.h"
#include "game/data/slime_storage.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"

namespace {

const std::string kContent = std::string(SLIME_SOURCE_DIR) + "/content";
constexpr engine::PixelSize kScreen{540, 960};

engine::Platform* platform() {
  static std::unique_ptr<engine::Platform> p = engine::createPlatform({.headless = true, .size = kScreen});
  return p.get();
}

struct Play {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "slime-bench-create";
  game::GameContext context;
  engine::Engine eng{{.resourceRoot = kContent + "/resources", .seed = 1}};
  engine::components::RenderSystem render;
  engine::Input input;
  bool ok = false;
  int k = 0;

  Play() {
    engine::log::setStderrLevel(engine::log::Level::Error);
    std::filesystem::remove_all(data);
    engine::setFolders({.data = data, .appFiles = kContent + "/app-files", .resources = kContent + "/resources", .temp = data / "tmp"});
    engine::services().resetToDefaults();
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    game::RegisterSimComponents(eng.registry(), context);
    game::RegisterDataApply(eng.registry(), context);
    game::RegisterCollectionComponents(eng.registry(), context);
    game::RegisterCreateComponents(eng.registry(), context);
    engine::components::setInput(&input);
    engine::components::Camera::setScreenSize(kScreen);
    if (!platform() || !render.init()) return;
    game::RegisterSlimeShader(render.renderer().shaders());
    eng.setHooks({.input = {}, .render = [this] {
                    render.render(eng.scene(), kScreen);
                    engine::ui::draw(eng.scene(), kScreen);
                  }});
    ok = eng.loadScene(kContent + "/scenes/play.json").ok;
    if (ok) Frame(engine::TouchPhase::Down);
    ok = ok && context.slimer;
  }
  ~Play() {
    eng.scene().clearAll();
    eng.setHooks({});
    render.shutdown();
    engine::components::setInput(nullptr);
    engine::setFolders({});
    std::filesystem::remove_all(data);
    engine::log::setStderrLevel(engine::log::Level::Info);
  }
  /// One frame with a finger circling on the slime (the stirring stroke).
  void Frame(engine::TouchPhase phase = engine::TouchPhase::Moved) {
    const float a = static_cast<float>(k++) * 6.2831853f / 40.f;
    engine::InputFrame f;
    f.touches.push_back({.index = 0, .phase = phase, .position = {270 + 90 * std::cos(a), 520 + 90 * std::sin(a)}});
    input.apply(f, 0.025f);
    engine::ui::processInput(eng.scene(), input, kScreen);
    eng.frame(0.025);
    glFinish();
  }
  game::Slimer& S() { return *context.slimer; }
  game::SlimeCreate& Create() { return game::SlimeCreate::For(S()); }
};

// A normal play frame: the finger circles the slime, which is drawn under the interface.
void BM_PlayFrame(benchmark::State& state) {
  Play p;
  if (!p.ok) return state.SkipWithError("no play scene or GL context");
  for (int i = 0; i < 20; ++i) p.Frame();
  for (auto _ : state) p.Frame();
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// A stirring frame of the colour stir's spreading phase: the same stroke, the stir sequence
// stepped, the spot material drawn over the body (the stir is made long enough never to end).
void BM_StirFrameColourSpot(benchmark::State& state) {
  Play p;
  if (!p.ok) return state.SkipWithError("no play scene or GL context");
  p.Create().stirDuration = 1.5f;
  p.Create().OnCreateStart();
  p.Create().OnCreateProtoNoOverride("Classic");
  for (int i = 0; i < 160; ++i) p.Frame();
  p.Create().stirDuration = 1e6f;
  p.Create().OnCreateColor(ColorRGBA{0.97f, 0.63f, 0.77f, 1});
  for (int i = 0; i < 60; ++i) p.Frame();
  if (p.S().bodyRenderer()->materials().size() != 2) return state.SkipWithError("no spot");
  for (auto _ : state) p.Frame();
}
BENCHMARK(BM_StirFrameColourSpot)->Unit(benchmark::kMicrosecond);

// A stirring frame of the base stir (second phase: refraction, position and pitch eased).
void BM_StirFrameBase(benchmark::State& state) {
  Play p;
  if (!p.ok) return state.SkipWithError("no play scene or GL context");
  p.Create().stirDuration = 3e6f;
  p.Create().OnCreateStart();
  p.Create().OnCreateProtoNoOverride("Classic");
  for (int i = 0; i < 100; ++i) p.Frame();
  for (auto _ : state) p.Frame();
}
BENCHMARK(BM_StirFrameBase)->Unit(benchmark::kMicrosecond);

// The embedded-object build of the children stir, one routine step per stirring frame: 1,000
// objects over 300 steps. Each iteration builds them all; the counters give the mean and the
// largest single step (the extra CPU of one stirring frame).
void BM_ChildrenStirBuildSteps(benchmark::State& state) {
  Play p;
  if (!p.ok) return state.SkipWithError("no play scene or GL context");
  game::Slimer& s = p.S();
  auto& res = p.eng.resources();
  s.childObject = res.load<engine::ObjectTemplate>("Meshes/Stars")->root;
  s.childMaterials = {res.load<engine::Material>("Materials/Stars")};
  s.childCount = 1000;
  double maxStep = 0, sum = 0, first = 0, last = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    engine::Sequence build = s.CreateChildObjects(300);
    for (int i = 0; !build.done(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      build.step();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      if (i == 0) first = std::max(first, us);
      if (build.done()) last = std::max(last, us);
      maxStep = std::max(maxStep, us);
      sum += us;
      ++steps;
    }
    state.PauseTiming();
    p.eng.scene().flushDestroyed();
    state.ResumeTiming();
  }
  state.counters["max_step_us"] = maxStep;
  state.counters["max_first_step_us"] = first;
  state.counters["max_last_step_us"] = last;
  state.counters["mean_step_us"] = steps ? sum / static_cast<double>(steps) : 0;
  state.counters["steps_per_build"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChildrenStirBuildSteps)->Unit(benchmark::kMillisecond);

// The save of a created slime: its file, its 256 x 256 icon and the grid rebuilt with it.
void BM_SaveCreatedSlime(benchmark::State& state) {
  Play p;
  if (!p.ok) return state.SkipWithError("no play scene or GL context");
  game::Slimer& s = p.S();
  game::SlimeCollection& c = game::SlimeCollection::For(s);
  int n = 0;
  for (auto _ : state) {
    const std::string name = game::SlimeStorage::CreateUserFname("Bench" + std::to_string(n++));
    if (!game::SlimeStorage::Save(game::SlimeStorage::GetPersistentFname(name), game::CaptureSlimeData(s)) ||
        !c.SaveIcon(game::SlimeStorage::GetPersistentIconFname(name)))
      return state.SkipWithError("save failed");
    c.CreateSlimeList();
    state.PauseTiming();
    std::filesystem::remove(game::SlimeStorage::GetPersistentFname(name));
    std::filesystem::remove(game::SlimeStorage::GetPersistentIconFname(name));
    p.eng.scene().flushDestroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveCreatedSlime)->Unit(benchmark::kMillisecond);

}  // namespace
