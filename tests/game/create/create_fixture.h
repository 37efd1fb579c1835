/*
 * Drives a play scene frame by frame on a 540 by 960 screen and reads back what the game shows,
 * saves and logs. A test builds CreateScene, checks that Load returns true, and then uses the
 * accessors: S() dereferences the slimer, and Create(), C() and Find() go through S(). Touches
 * enter through Frame, Stir or PlayScript. Results come back from named objects under the canvas,
 * from the Slimes folder and from the analytics lines.
 */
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
#include "engine/services/files.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/manage_stir_ingredients.h"
#include "game/create/slime_create.h"
#include "game/play/slime_apply.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"
#include "tests/support/headless_platform.h"
#include "tests/support/play_scene.h"

namespace game::testing {

class FriBidiReorderer final : public engine::TextReorderer {
 public:
  std::string toVisual(std::string_view logical) override { return engine::text::ReorderToVisual(logical); }
};

struct CreateScene {
  static constexpr engine::PixelSize kScreen{540, 960};  // the size the touch scripts are made for

  // Must stay declared before eng and data, which are references bound to its members.
  support::PlayScene scene{{.seed = 7, .screen = kScreen, .dataFolder = true}};
  engine::Engine& eng = scene.eng;
  const std::filesystem::path& data = scene.data;
  engine::components::RenderSystem render;  // for the icon render; frames are not drawn
  int stirFrame = 0;

  CreateScene() {
    engine::services().setReorderer(std::make_unique<FriBidiReorderer>());
    // When there is no headless platform or the renderer fails to start, the shader stays
    // unregistered and the fixture carries on.
    if (support::HeadlessPlatform() && render.init()) RegisterSlimeShader(render.renderer().shaders());
  }
  ~CreateScene() { render.shutdown(); }
  bool Load() {
    if (!scene.Load()) return false;
    Frame();
    Frame();
    return scene.context.slimer && scene.context.slimer->startupComplete;
  }
  void Frame(std::vector<engine::TouchEvent> touches = {}) { scene.FrameWith(std::move(touches)); }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  /// Circles a finger on the middle of the slime for `frames` frames, then lifts it.
  void Stir(int frames) {
    auto at = [&](int i) {
      // One turn takes 40 frames, 9 degrees each, so with a radius of 90 the finger moves about 14
      // pixels a frame. stirFrame lives on between calls, so the next stir starts where the last
      // one lifted. Stir(70) plays 71 frames: one down, 69 moves and one up.
      const float a = static_cast<float>(i) * 6.2831853f / 40.f;
      return Vec2{270 + 90 * std::cos(a), 520 + 90 * std::sin(a)};
    };
    Frame({{.index = 0, .phase = engine::TouchPhase::Down, .position = at(stirFrame)}});
    for (int i = 1; i < frames; ++i) Frame({{.index = 0, .phase = engine::TouchPhase::Moved, .position = at(++stirFrame)}});
    Frame({{.index = 0, .phase = engine::TouchPhase::Up, .position = at(stirFrame)}});
  }
  /// Plays a touch script to its end, one line a frame.
  void PlayScript(const std::filesystem::path& file) {
    auto script = engine::ScriptedTouchSource::load(file);
    // A failed load leaves this helper, not the test that called it.
    ASSERT_TRUE(script) << script.error;
    while (!script.source->finished()) scene.Frame(script.source->poll());
  }

  Slimer& S() { return *scene.context.slimer; }
  SlimeCreate& Create() { return SlimeCreate::For(S()); }
  SlimeCollection& C() { return SlimeCollection::For(S()); }
  engine::GameObject* Find(const char* name) { return GameUtils::FindDeepChild(eng.scene().resolve(S().canvas), name); }
  bool Shown(const char* name) {
    // A missing object counts as hidden, so EXPECT_FALSE(Shown(...)) also passes for a name that
    // does not exist.
    engine::GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  float Bar() { return Find("StirSlider")->getComponent<engine::ui::Slider>()->value; }
  size_t BodyMaterials() { return S().bodyRenderer()->materials().size(); }
  std::vector<std::filesystem::path> SlimeFiles() {
    std::vector<std::filesystem::path> v;
    // With the error code a missing folder gives an empty list instead of an exception. The order
    // of the entries is unspecified.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data / "Slimes", ec), end; !ec && it != end; it.increment(ec))
      v.push_back(it->path());
    return v;
  }
  /// Events of "analytics.jsonl" with that name, in order.
  std::vector<nlohmann::json> Events(const std::string& name) {
    std::vector<nlohmann::json> v;
    std::ifstream in(data / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      // Parsing without exceptions turns a malformed line into a discarded value, which is
      // skipped.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("name", "") == name) v.push_back(j);
    }
    return v;
  }
};

}  // namespace game::testing
