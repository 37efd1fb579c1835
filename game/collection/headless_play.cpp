/*
 * Assembles the engine, its component registrations, a headless platform, the renderer and audio
 * so that the play scene can run for tools. The constructor records a failure in error_ and stops,
 * loadPlayScene refuses to run after one, and frame drives input, engine and audio with one fixed
 * time step.
 */
#include "game/collection/headless_play.h"

#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/play/slime_apply.h"
#include "game/data/slime_data.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"

namespace game {

namespace {
constexpr float kFrameTime = 1.f / 40.f;  // seconds
}

HeadlessPlay::HeadlessPlay(const std::filesystem::path& root, engine::PixelSize screen)
    : root_(root), screen_(screen), engine_({.resourceRoot = root / "content/resources", .seed = 1}) {
  engine::services().resetToDefaults();
  engine::components::registerAll(engine_);
  engine::ui::registerComponents(engine_.registry());
  RegisterSimComponents(engine_.registry(), context_);
  RegisterDataApply(engine_.registry(), context_);
  RegisterCollectionComponents(engine_.registry(), context_);
  RegisterShellComponents(engine_.registry(), context_);
  game::RegisterCreateComponents(engine_.registry(), context_);
  RegisterPhotoComponents(engine_.registry(), context_);

  platform_ = engine::createPlatform({.headless = true, .size = screen});
  if (!platform_) {
    error_ = "no graphics context";
    return;
  }
  render_ = std::make_unique<engine::components::RenderSystem>();
  if (!render_->init()) {
    error_ = "the graphics context lacks a required feature";
    return;
  }
  // A missing audio device is not an error; frame checks for null.
  audio_ = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::components::setInput(&input_);
  engine::components::Camera::setScreenSize(screen);
  engine_.setHooks({.input = {}, .render = [this] { render_->render(engine_.scene(), screen_); }});
}

HeadlessPlay::~HeadlessPlay() {
  // Scene objects and resources go while the renderer, input and audio still exist. The render
  // hook captures this and the input pointer refers to a member, so both are withdrawn before
  // those members die. The null check on the renderer covers a constructor that stopped early.
  engine_.scene().clearAll();
  engine_.resources().clear();
  engine_.setHooks({});
  engine::components::setInput(nullptr);
  if (render_) render_->shutdown();
  render_.reset();
  audio_.reset();
  platform_.reset();
}

bool HeadlessPlay::loadPlayScene() {
  // A failure is kept in error_, so every later call fails as well.
  if (!error_.empty()) return false;
  if (const engine::LoadResult loaded = engine_.loadScene(root_ / "content/scenes/play.json"); !loaded) {
    error_ = loaded.error;
    return false;
  }
  SkipMenuStart(engine_.scene(), context_);  // no demo, no menu, no hint over the slime
  frame();
  Slimer* s = context_.slimer;
  if (!s || s->slimeData.empty()) {
    error_ = "the play scene has no slime controller or no built-in slimes";
    return false;
  }
  return true;
}

void HeadlessPlay::frame(const engine::InputFrame& input) {
  // Input goes first, so that the engine's frame sees it; audio advances by the same step and so
  // keeps pace with the game.
  input_.apply(input, kFrameTime);
  engine_.frame(kFrameTime);
  if (audio_) audio_->advance(kFrameTime);
}

}  // namespace game
