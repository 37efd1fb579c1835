// Developer tool (not a test): pictures of the selection screen filled from the real catalogue,
// drawn headless: the top of the grid, the grid after a category jump, the locked and the
// purchase panels. Usage: slime_grid_shots OUT_DIR [CREDITS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/text/bidi.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/play/slime_apply.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"

namespace {
struct Bidi final : engine::TextReorderer {
  std::string toVisual(std::string_view s) override { return engine::text::ReorderToVisual(s); }
};
}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage or a scene that does not load; 1 means that start-up or a
  // picture failed.
  if (argc < 2) {
    std::fprintf(stderr, "usage: slime_grid_shots OUT_DIR [CREDITS]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::filesystem::path content = engine::contentFolder();
  const auto data = std::filesystem::temp_directory_path() / "slime-grid-shots";
  // The folder name is fixed, so leftovers of an interrupted run are cleared first. Two runs at
  // the same time would disturb each other.
  std::filesystem::remove_all(data);
  engine::setFolders({.data = data,
                      .appFiles = content / "app-files",
                      .resources = content / "resources",
                      .temp = data / "tmp"});
  engine::services().setReorderer(std::make_unique<Bidi>());
  // atoi turns text that is not a number into 0 credits.
  engine::services().preferences().setInt("credits", argc > 2 ? std::atoi(argv[2]) : 5200);

  // Declared before the engine, so it outlives the components registered with it.
  game::GameContext context;
  engine::Engine eng({.resourceRoot = content / "resources", .seed = 1});
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry(), context);
  game::RegisterDataApply(eng.registry(), context);
  game::RegisterCollectionComponents(eng.registry(), context);
  game::RegisterShellComponents(eng.registry(), context);
  game::RegisterCreateComponents(eng.registry(), context);
  game::RegisterPhotoComponents(eng.registry(), context);
  auto platform = engine::createPlatform({.headless = true, .size = {540, 960}, .targetFrameRate = 40});
  if (!platform) return 1;
  engine::components::RenderSystem render;
  if (!render.init()) return 1;
  game::RegisterSlimeShader(render.renderer().shaders());
  auto audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Input input;
  engine::components::setInput(&input);
  engine::components::Camera::setScreenSize(platform->screenSize());
  engine::ui::init();
  render.setOverlay([&] { engine::ui::draw(eng.scene(), platform->screenSize()); });
  // Each frame gets an empty touch list and a step of 0.025 s, which matches the 40 frames per
  // second asked of the platform.
  eng.setHooks({.input = [&] { input.apply({}, 0.025f); },
                .render = [&] { render.render(eng.scene(), platform->screenSize()); }});
  context.constants.IsDemo = true;
  if (auto r = eng.loadScene(content / "scenes/play.json"); !r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 2;
  }
  game::SkipMenuStart(eng.scene(), context);
  int code = 0;
  // Draws the given number of frames and saves the last. That one is read before it is presented,
  // because the back buffer's content is not reliable afterwards: with 3 frames, two are
  // presented, then the third is read and presented. frames must be at least 1, or nothing new is
  // drawn.
  auto shot = [&](const char* name, int frames) {
    for (int i = 0; i < frames; ++i) {
      eng.frame(0.025);
      if (i + 1 < frames) platform->present();
    }
    auto img = platform->readScreen();
    platform->present();
    const auto file = out / (std::string(name) + ".png");
    // A picture that fails sets the exit code but does not stop the ones after it.
    if (!img || !engine::savePngFile(file, *img))
      code = 1;
    else
      std::printf("%s\n", file.string().c_str());
  };
  shot("play", 3);
  game::SlimeCollection& c = *game::SlimeCollection::instance;
  c.ShowSlimeSelection();
  shot("grid-top", 3);
  c.OnChangeCategory("Classic");
  // 40 frames of 0.025 s give the category jump one second before the picture is taken.
  shot("grid-classic", 40);
  c.OnChangeCategory("galaxy");
  shot("grid-galaxy", 40);
  // If the catalogue has no entry of this name, no panel opens and the picture is still taken.
  for (const game::SlimeUIElement& e : c.slimeListElems)
    if (e.name == "nebula") c.OnLockedSlimeClick(e);
  shot("locked-panel", 3);
  c.OnLockedPanelClose();
  c.OnTrainSlimeAvailableClick();
  shot("available-panel", 3);

  // The order counts: the scene is emptied while the renderer still works, the pointer to the
  // local input is withdrawn, and GPU resources are released before the platform goes at the end
  // of main.
  eng.scene().clearAll();
  engine::components::setInput(nullptr);
  engine::ui::releaseGpu();
  render.shutdown();
  std::filesystem::remove_all(data);
  return code;
}
