#pragma once
// The real play scene headless in a fresh data folder, with file-backed preferences and analytics,
// FriBidi for right-to-left labels, and helpers that stir the slime through the real input path.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/platform/platform.h"
#include "game/sim/shaders/slime_shader.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/scripted_touch_source.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/text/bidi.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/manage_stir_ingredients.h"
#include "game/create/slime_create.h"
#include "game/data/apply/slime_apply.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"
#include "tests/game/collection/grid_fixture.h"

namespace game::testing {

class FriBidiReorderer final : public engine::TextReorderer {
 public:
  std::string toVisual(std::string_view logical) override { return engine::text::ReorderToVisual(logical); }
};

struct CreateScene {
  static constexpr engine::PixelSize kScreen{540, 960};  // the size the touch scripts are made for
  static constexpr float kDt = 0.025f;

  TempFolder data;
  // A headless GL context for the icon render (the frames themselves are not drawn).
  std::unique_ptr<engine::Platform> platform = engine::createPlatform({.headless = true, .size = kScreen});
  engine::components::RenderSystem render;
  std::unique_ptr<engine::AudioDevice> audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Engine eng{{.resourceRoot = SLIME_SOURCE_DIR "/content/resources", .seed = 7}};
  engine::Input input;
  int stirFrame = 0;

  CreateScene() {
    engine::setFolders({.data = data.path,
                        .appFiles = SLIME_SOURCE_DIR "/content/app-files",
                        .resources = SLIME_SOURCE_DIR "/content/resources",
                        .temp = data.path / "tmp"});
    engine::services().resetToDefaults();
    EXPECT_TRUE(engine::installFileServices(data.path));
    engine::services().setReorderer(std::make_unique<FriBidiReorderer>());
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    RegisterSimComponents(eng.registry());
    RegisterDataApply(eng.registry());
    RegisterCollectionComponents(eng.registry());
    RegisterCreateComponents(eng.registry());
    engine::components::setInput(&input);
    engine::components::Camera::setScreenSize(kScreen);
    GameConstants::IsDemo = true;  // as the program starts until the demo decides
    if (platform && render.init()) {
      RegisterSlimeShader(render.renderer().shaders());
      eng.setHooks({.input = {}, .render = {}});
    }
  }
  ~CreateScene() {
    eng.scene().clearAll();
    render.shutdown();
    engine::components::setInput(nullptr);
    engine::services().resetToDefaults();
    engine::setFolders({});
  }
  bool Load() {
    if (!eng.loadScene(std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/play.json").ok) return false;
    Frame();
    Frame();
    return Slimer::instance && Slimer::instance->startupComplete;
  }
  void Frame(std::vector<engine::TouchEvent> touches = {}) {
    engine::InputFrame f;
    f.touches = std::move(touches);
    input.apply(f, kDt);
    engine::ui::processInput(eng.scene(), input, kScreen);
    eng.frame(kDt);
    audio->advance(kDt);
  }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  /// Circles a finger on the middle of the slime for `frames` frames, then lifts it.
  void Stir(int frames) {
    auto at = [&](int i) {
      const float a = static_cast<float>(i) * 6.2831853f / 40.f;
      return Vec2{270 + 90 * std::cos(a), 520 + 90 * std::sin(a)};
    };
    Frame({{.index = 0, .phase = engine::TouchPhase::Down, .position = at(stirFrame)}});
    for (int i = 1; i < frames; ++i) Frame({{.index = 0, .phase = engine::TouchPhase::Moved, .position = at(++stirFrame)}});
    Frame({{.index = 0, .phase = engine::TouchPhase::Up, .position = at(stirFrame)}});
  }
  /// Plays a touch script to its end.
  void PlayScript(const std::filesystem::path& file) {
    auto script = engine::ScriptedTouchSource::load(file);
    ASSERT_TRUE(script) << script.error;
    const int lines = static_cast<int>(script.source->frameCount());
    input.setSource(std::move(script.source));
    for (int i = 0; i < lines; ++i) {
      input.update(kDt);
      engine::ui::processInput(eng.scene(), input, kScreen);
      eng.frame(kDt);
      audio->advance(kDt);
    }
    input.setSource(nullptr);
  }

  Slimer& S() { return *Slimer::instance; }
  SlimeCreate& Create() { return SlimeCreate::For(S()); }
  SlimeCollection& C() { return SlimeCollection::For(S()); }
  engine::GameObject* Find(const char* name) { return GameUtils::FindDeepChild(eng.scene().resolve(S().canvas), name); }
  bool Shown(const char* name) {
    engine::GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  float Bar() { return Find("StirSlider")->getComponent<engine::ui::Slider>()->value; }
  size_t BodyMaterials() { return S().bodyRenderer()->materials().size(); }
  std::vector<std::filesystem::path> SlimeFiles() {
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data.path / "Slimes", ec), end; !ec && it != end; it.increment(ec))
      v.push_back(it->path());
    return v;
  }
  /// Events of "analytics.jsonl" with that name, in order.
  std::vector<nlohmann::json> Events(const std::string& name) {
    std::vector<nlohmann::json> v;
    std::ifstream in(data.path / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("name", "") == name) v.push_back(j);
    }
    return v;
  }
};

}  // namespace game::testing
