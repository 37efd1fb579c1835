// Renders the play scene headless under a touch script and saves screenshots of chosen frames:
//   slime_play_shots SCRIPT OUTDIR FRAME [FRAME...]
//   slime_play_shots --window OUTDIR FRAME [FRAME...]   (a window driven by the mouse)
// A developer tool for looking at the slime; not a test.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/input/scripted_touch_source.h"
#include "engine/input/sdl_touch_source.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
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
#include "engine/components/audio_source.h"

// Runs the play scene for as many frames as the highest number asked for, each a fixed 0.025 s
// step, so the pictures do not depend on how long a frame takes to draw. It returns 2 for bad
// arguments, a script that does not load or a scene that does not load, 1 when the platform, the
// renderer or a picture fails, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SCRIPT OUTDIR FRAME...\n", argv[0]);
    return 2;
  }
  const bool window = std::string(argv[1]) == "--window";
  engine::TouchScriptResult script;
  if (!window) {
    script = engine::ScriptedTouchSource::load(argv[1]);
    if (!script) {
      std::fprintf(stderr, "%s\n", script.error.c_str());
      return 2;
    }
  }
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  std::set<long> frames;
  long last = 0;
  // A set's insert returns the stored element even for a duplicate, so `last` is right for
  // repeated or unsorted numbers: 40 10 40 gives two pictures and a run of 40 frames. Text that is
  // not a number becomes 0, a frame the loop never reaches because it counts from 1.
  for (int i = 3; i < argc; ++i) last = std::max(last, *frames.insert(std::atol(argv[i])).first);

  const std::filesystem::path content = engine::contentFolder();
  // Declared before the engine so that it is destroyed after it; the component registrations below
  // are all handed this one context.
  game::GameContext context;
  engine::Engine eng({.resourceRoot = content / "resources", .seed = 1});
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry(), context);
  game::AddGameComponent<game::SlimePager>(eng.registry(), "SlimePager", context);
  game::RegisterCollectionComponents(eng.registry(), context);
  game::RegisterShellComponents(eng.registry(), context);
  game::RegisterCreateComponents(eng.registry(), context);
  game::RegisterPhotoComponents(eng.registry(), context);
  // A target of 40 frames a second matches the 0.025 s step, so in a window the game runs at about
  // its real speed.
  auto platform = engine::createPlatform({.headless = !window, .size = {540, 960}, .targetFrameRate = 40});
  if (!platform) return 1;
  engine::components::RenderSystem render;
  if (!render.init()) return 1;
  game::RegisterSlimeShader(render.renderer().shaders());
  auto audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Input input;
  if (window) {
    auto sdl = std::make_unique<engine::SdlTouchSource>();
    // The listener needs the source after its ownership has moved into `input`, so the plain
    // pointer is taken first. It is good only while `input` keeps this source; events are polled
    // only in the loop below, where that holds.
    auto* raw = sdl.get();
    platform->addSdlEventListener([raw](const SDL_Event& e) { raw->handleEvent(e); });
    input.setSource(std::move(sdl));
  } else {
    input.setSource(std::move(script.source));
  }
  engine::components::setInput(&input);
  engine::components::Camera::setScreenSize(platform->screenSize());
  engine::ui::init();
  render.setOverlay([&] { engine::ui::draw(eng.scene(), platform->screenSize()); });
  eng.setHooks({.input =
                    [&] {
                      // The same step as `eng.frame` and `audio->advance` below; change all three
                      // together, or touches, game and sound drift apart.
                      input.update(0.025f);
                      engine::ui::processInput(eng.scene(), input, platform->screenSize());
                    },
                .render = [&] { render.render(eng.scene(), platform->screenSize()); }});
  if (auto r = eng.loadScene(content / "scenes/play.json"); !r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 2;
  }
  game::SkipMenuStart(eng.scene(), context);
  int code = 0;
  game::Slimer* slimer = game::Slimer::instance;
  // SLIME_BUBBLES=F: sticky bubbles at frequency F, to look at them.
  if (const char* b = std::getenv("SLIME_BUBBLES"); b && slimer) {
    slimer->bubbleFrequency = static_cast<float>(std::atof(b));
    slimer->isStickyBubble = true;
  }
  for (long f = 1; f <= last; ++f) {
    // Closing the window ends the run early: the frames still to come are not saved, and the exit
    // code stays as it was.
    if (!platform->pollEvents()) break;
    eng.frame(0.025);
    if (frames.count(f)) {
      // The picture is read after the frame is drawn and before `present`, which may hand the
      // buffer on and leave its contents undefined. A failed read or save sets the exit code, but
      // the run goes on to the other frames.
      auto img = platform->readScreen();
      const auto file = out / ("frame" + std::to_string(f) + ".png");
      if (!img || !engine::savePngFile(file, *img)) code = 1;
      else engine::log::infof("Wrote {}", file.string());
    }
    platform->present();
    audio->advance(0.025);
    // About once a second at 40 frames a second. Comparing with `instance` first keeps a slimer
    // that has since been replaced from being read through the old pointer.
    if (window && f % 40 == 0 && game::Slimer::instance == slimer && slimer) {
      float depth = 0;
      // Depth grows with z, away from the viewer; starting from 0, a body that only bulges towards
      // the viewer is logged as 0.
      for (Vec3 v : slimer->newPos()) depth = std::max(depth, v.z);
      engine::log::infof("frame {}: deepest point {:.3f}, movement volume {:.2f}", f, depth,
                         slimer->audioSlimeMove ? slimer->audioSlimeMove->volume() : 0.f);
    }
  }
  // The scene is emptied while input, interface and renderer still exist, so that its objects can
  // let go of them; the interface's GPU data is released before the renderer shuts down.
  eng.scene().clearAll();
  engine::components::setInput(nullptr);
  engine::ui::releaseGpu();
  render.shutdown();
  return code;
}
