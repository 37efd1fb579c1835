// The play scene drawn headless as the program draws it, the slime under the interface: at start,
// while the hint presses, during a drag, and with the menu up (written to
// <build>/scene-screenshots/ to look at).
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/ui.h"
#include "game/play/slime_pager.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"

namespace {

namespace fs = std::filesystem;

// Builds the engine, components and renderer by hand, loads the play scene and steps it at a fixed
// 0.025 s a frame, saving four pictures on the way. Touches queued in pending wait for the input
// hook, which hands them over on the next frame and then lets the interface process them. The
// render hook draws only while drawing is set, which shoot does for a single frame, while frames
// advances the scene undrawn. The checks cover reading and saving each picture, not what it shows.
TEST(PlayPictures, TheSlimeUnderTheInterface) {
  auto platform = engine::createPlatform({.headless = true, .size = {540, 960}, .targetFrameRate = 40});
  if (!platform) GTEST_SKIP() << "no headless GL context";
  engine::services().resetToDefaults();
  game::GameContext context;
  engine::Engine eng({.resourceRoot = SLIME_SOURCE_DIR "/content/resources", .seed = 1});
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry(), context);
  game::AddGameComponent<game::SlimePager>(eng.registry(), "SlimePager", context);
  game::RegisterCollectionComponents(eng.registry(), context);
  game::RegisterShellComponents(eng.registry(), context);
  game::RegisterCreateComponents(eng.registry(), context);
  game::RegisterPhotoComponents(eng.registry(), context);
  engine::components::RenderSystem render;
  ASSERT_TRUE(render.init());
  game::RegisterSlimeShader(render.renderer().shaders());
  auto audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Input input;
  // This hands out the address of a local, so it is reset to null before the test returns.
  engine::components::setInput(&input);
  const engine::PixelSize screen = platform->screenSize();
  engine::components::Camera::setScreenSize(screen);
  context.constants.IsDemo = true;
  std::vector<engine::TouchEvent> pending;
  bool drawing = false;
  eng.setHooks({.input =
                    [&] {
                      engine::InputFrame f;
                      f.touches = std::move(pending);
                      // A moved-from vector has no guaranteed contents; clearing it keeps a touch
                      // from being delivered twice.
                      pending.clear();
                      input.apply(f, 0.025f);
                      engine::ui::processInput(eng.scene(), input, screen);
                    },
                .render = [&] {
                  if (!drawing) return;  // only the frames kept: drawing is the slow part
                  render.render(eng.scene(), screen);
                  engine::ui::draw(eng.scene(), screen);
                }});
  ASSERT_TRUE(eng.loadScene(fs::path(SLIME_SOURCE_DIR) / "content/scenes/play.json").ok);
  game::SkipMenuStart(eng.scene(), context);
  const fs::path dir = fs::path(SLIME_BINARY_DIR) / "scene-screenshots";
  fs::create_directories(dir);
  auto shoot = [&](const char* name) {
    drawing = true;
    eng.frame(0.025);
    drawing = false;
    // Read before present, since a buffer swap may leave the back buffer's contents undefined.
    auto img = platform->readScreen();
    platform->present();
    audio->advance(0.025);
    // A failed assertion in a lambda leaves only the lambda: this picture is skipped and the test
    // goes on to the next.
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(engine::savePngFile(dir / name, *img));
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      eng.frame(0.025);
      audio->advance(0.025);
    }
  };
  frames(2);
  shoot("real-play.png");
  // The hint pressing and swiping.
  engine::GameObject* onboard = eng.scene().find("OnboardPanel");
  onboard->setActive(true);
  onboard->getComponent<engine::ui::Animator>()->Play("FingerSwipe");
  // 30 frames of 0.025 s put the picture 0.75 s after Play.
  frames(30);
  shoot("real-hint.png");
  onboard->setActive(false);
  frames(20);
  // A drag across the middle.
  pending.push_back({0, engine::TouchPhase::Down, {200, 420}});
  frames(1);
  for (int i = 1; i <= 10; ++i) {
    // One move a frame, by 14 across and 6 down: from (200, 420) to (340, 480) at i = 10. The
    // finger is still down when the picture is taken, and lifts at that same point afterwards.
    pending.push_back({0, engine::TouchPhase::Moved, {200.f + 14 * i, 420.f + 6 * i}});
    frames(1);
  }
  shoot("real-drag.png");
  pending.push_back({0, engine::TouchPhase::Up, {340, 480}});
  frames(10);
  eng.scene().find("Menu")->setActive(true);
  shoot("real-menu.png");
  // Objects go first, then the interface's and renderer's GPU resources. The platform, declared
  // first, is destroyed last, so it outlives them all.
  eng.scene().clearAll();
  engine::components::setInput(nullptr);
  engine::ui::releaseGpu();
  render.shutdown();
}

}  // namespace
