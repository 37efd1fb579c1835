/*
 * Builds the play scene without a window and steps it by a fixed frame time. The constructor sets
 * up folders and services, registers the components against one shared context, and then connects
 * input and screen size, so a scene can be loaded only after that. Load reads the scene file, and
 * Frame passes input through the interface, the engine and the audio device in turn. The
 * destructor clears the scene before it takes down what the constructor installed.
 */
#include "tests/support/play_scene.h"

#include <cstdlib>

#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/core/log.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/play/slime_apply.h"
#include "game/play/slime_pager.h"
#include "game/data/slime_data.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"

namespace support {

namespace {
constexpr float kFrameTime = 0.025f;  // seconds

// mkdtemp fills in the X characters inside pattern itself, so the string holds the real path
// afterwards. An empty path reports failure.
std::filesystem::path FreshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "slime-play-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}
}  // namespace

PlayScene::PlayScene(PlaySceneOptions o)
    : options(o),
      audio(o.audio ? engine::AudioDevice::open({.mode = engine::AudioMode::Loopback}) : nullptr),
      eng({.resourceRoot = SLIME_SOURCE_DIR "/content/resources", .seed = o.seed}) {
  if (o.quiet) engine::log::setStderrLevel(engine::log::Level::Error);
  if (o.dataFolder) {
    data = FreshFolder();
    engine::setFolders({.data = data,
                        .appFiles = SLIME_SOURCE_DIR "/content/app-files",
                        .resources = SLIME_SOURCE_DIR "/content/resources",
                        .temp = data / "tmp"});
  }
  // This comes before the file services are installed; the other way round it would discard them.
  engine::services().resetToDefaults();
  if (o.dataFolder && !engine::installFileServices(data))
    engine::log::errorf("PlayScene: no file services in {}", data.string());
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry(), context);
  // Without definitions RegisterDataApply does not run, and SlimePager is registered by itself
  // instead.
  if (o.definitions) game::RegisterDataApply(eng.registry(), context);
  else game::AddGameComponent<game::SlimePager>(eng.registry(), "SlimePager", context);
  game::RegisterCollectionComponents(eng.registry(), context);
  game::RegisterShellComponents(eng.registry(), context);
  game::RegisterCreateComponents(eng.registry(), context);
  game::RegisterPhotoComponents(eng.registry(), context);
  engine::components::setInput(&input);
  engine::components::Camera::setScreenSize(o.screen);
  // The first frame runs only if loading succeeded. A context part that must be replaced before
  // loading needs load left off.
  if (o.load && Load()) Frame();
}

PlayScene::~PlayScene() {
  // The scene goes first, while the input, services and folders are still there for components
  // that are being destroyed.
  eng.scene().clearAll();
  // The engine holds a pointer to the input member, which is about to die.
  engine::components::setInput(nullptr);
  if (options.dataFolder) {
    engine::services().resetToDefaults();
    engine::setFolders({});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  if (options.quiet) engine::log::setStderrLevel(engine::log::Level::Info);
}

bool PlayScene::Load() {
  const engine::LoadResult r = eng.loadScene(std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/play.json");
  loadError = r.ok ? std::string() : r.error;
  // This acts on the loaded scene and must come before its first frame.
  if (r.ok && !options.menuStart) game::SkipMenuStart(eng.scene(), context);
  if (!r.ok) engine::log::errorf("PlayScene: {}", r.error);
  return r.ok;
}

// The order matters: the interface step needs this frame's input applied, and the engine frame
// then sees what that step left.
void PlayScene::Frame(const engine::InputFrame& f) {
  input.apply(f, kFrameTime);
  if (options.interfaceInput) engine::ui::processInput(eng.scene(), input, options.screen);
  eng.frame(kFrameTime);
  if (audio) audio->advance(kFrameTime);
}

void PlayScene::FrameWith(std::vector<engine::TouchEvent> touches) {
  engine::InputFrame f;
  f.touches = std::move(touches);
  Frame(f);
}

engine::InputFrame PlayScene::Touch(engine::TouchPhase phase, float x, float y) {
  engine::InputFrame f;
  f.touches.push_back({.index = 0, .phase = phase, .position = {x, y}});
  return f;
}

engine::GameObject* PlayScene::Find(std::string_view name) { return eng.scene().find(name); }

game::Slimer& PlayScene::S() { return *context.slimer; }

// The cast is unchecked, so the context's catalogue must really be a SlimeCollection.
game::SlimeCollection& PlayScene::C() { return *static_cast<game::SlimeCollection*>(context.catalogue); }

}  // namespace support
