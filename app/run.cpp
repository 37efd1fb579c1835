#include "app/run.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

#include <SDL.h>

#include "app/components.h"
#include "app/ui_hooks.h"
#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/loaders.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/gpu.h"
#include "engine/input/scripted_touch_source.h"
#include "engine/input/sdl_touch_source.h"
#include "engine/platform/capture.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl_browser.h"
#include "engine/platform/sdl_clipboard.h"
#include "engine/platform/sdl_vibrator.h"
#include "engine/services/folders.h"
#include "engine/services/photo_source.h"
#include "engine/services/services.h"
#include "engine/text/bidi.h"
#include "engine/ui/graphics.h"
#include "game/ads/house_ads.h"
#include "game/shell/settings.h"
#include "game/sim/slimer.h"
#include "game/util/game_utils.h"

namespace app {
namespace {

// Build index -> scene file.
std::vector<std::filesystem::path> sceneTable(const std::filesystem::path& content) {
  return {content / "scenes" / "launch.json", content / "scenes" / "play.json"};
}

/// Labels in right-to-left scripts reordered by FriBidi.
class BidiReorderer final : public engine::TextReorderer {
 public:
  std::string toVisual(std::string_view logical) override { return engine::text::ReorderToVisual(logical); }
};

// The frame duration the game's smoothing reads.
engine::Engine* gEngine = nullptr;
float frameDuration() { return gEngine ? gEngine->time().deltaTime() : 1.0f / 60.0f; }

/// Everything the frame loop drives; run() tears it down in a fixed order at the end.
struct Program {
  std::unique_ptr<engine::Platform> platform;
  std::unique_ptr<engine::AudioDevice> audio;
  engine::Input input;
  std::unique_ptr<engine::components::RenderSystem> render;
  UiHooks ui;
};

// SIGINT or SIGTERM ends a headless run between two frames, so preferences and outputs are
// finished as after the last frame. (A window gets them from SDL as a quit event.)
volatile std::sig_atomic_t gStopSignal = 0;
void onStopSignal(int signal) { gStopSignal = signal; }

/// Frames per second the loop paces to: the engine's target, else 60.
int pacedFrameRate(engine::Engine& eng) {
  const int fps = eng.time().targetFrameRate();
  return fps > 0 ? fps : 60;
}

/// Decides, for a window, whether and how much of a frame is drawn: all of it when the scene
/// asks (something on screen changes), while a touch is down and for a moment after an event;
/// only the damaged part when that is all that changed; at rest nothing, the last picture staying
/// on screen, refreshed every ten seconds (with a software renderer one picture costs far more
/// than a frame of the simulation).
class RedrawPolicy {
 public:
  static constexpr double kAfterEventSeconds = 0.25;  // an event's effects may show a few frames late
  static constexpr double kHeartbeatSeconds = 10.0;   // the longest a picture stays unrefreshed

  enum class Draw { Nothing, Damage, All };

  Draw decide(engine::Engine& eng, const engine::Platform& platform, const engine::Input& input, bool damaged) {
    const double now = platform.time();
    const std::uint64_t events = platform.eventCount(), requests = eng.scene().redrawRequests();
    const bool asked = requests != requests_ || !input.touches().touches().empty();
    if (events != events_) lastEvent_ = now;
    events_ = events;
    requests_ = requests;
    if (!asked && now - lastEvent_ >= kAfterEventSeconds && now - lastDraw_ < kHeartbeatSeconds)
      return damaged ? Draw::Damage : Draw::Nothing;
    lastDraw_ = now;
    return Draw::All;
  }

 private:
  std::uint64_t events_ = 0, requests_ = 0;
  double lastEvent_ = 0, lastDraw_ = -1e9;
};

// The play scene's plate at the top says what happened to the saved progress. The notice is put
// up again in each scene loaded while it stands (the first scene may have no plate); an empty
// notice takes the plate away.
class StorageNotice {
 public:
  // A notice with a lifetime goes after that many seconds of the clock follow() is given.
  StorageNotice(std::string text, double lifetime) : text_(std::move(text)), until_(lifetime) {}
  void set(engine::Scene& scene, std::string text) {
    text_ = std::move(text);
    until_ = std::numeric_limits<double>::infinity();
    show(scene);
  }
  // Shows the notice in a scene that has just replaced the one it was shown in; takes it away
  // when its time is up.
  void follow(engine::Scene& scene, double now) {
    if (now >= until_ && !text_.empty()) set(scene, {});
    const engine::ObjectId first = scene.roots().empty() ? engine::ObjectId{} : scene.roots().front()->id();
    if (first == shownIn_) return;
    shownIn_ = first;
    if (!text_.empty()) show(scene);
  }

 private:
  void show(engine::Scene& scene) {
    for (engine::GameObject* root : scene.roots()) {
      if (engine::GameObject* banner = root->findDeep("StorageBanner")) {
        if (engine::GameObject* text = banner->findDeep("StorageBannerText"))
          if (auto* t = text->getComponent<engine::ui::Text>()) t->setText(text_);
        banner->setActive(!text_.empty());
        return;
      }
    }
  }
  std::string text_;
  double until_;
  engine::ObjectId shownIn_;
};

// Retries saving while the data folder refuses it; the notice follows.
void retrySaving(engine::Engine& eng, engine::SavingRetry& retry, StorageNotice& notice) {
  notice.follow(eng.scene(), eng.time().realTime());
  if (!retry.tick(eng.time().realTime())) return;
  notice.set(eng.scene(), retry.saving() ? std::string()
                                         : engine::FileServicesResult{.start = engine::StoreStart::InMemory}.playerNotice());
}

/// The frame loop, a frame at a time: the hooks it installs, the captures and the frame clock.
class FrameLoop {
 public:
  FrameLoop(engine::Engine& eng, Program& p, const AppOptions& options, engine::SavingRetry& saving,
            StorageNotice& notice)
      : eng_(eng), p_(p), options_(options), saving_(saving), notice_(notice),
        capture_({.screenshots = options.screenshots,
                  .recordGif = options.recordGif,
                  .recordFrames = options.recordFrames}) {
    for (const auto& s : options.screenshots)
      if (options.frames >= 0 && s.frame > static_cast<uint64_t>(options.frames))
        engine::log::warningf("--screenshot {}: the run ends after frame {}", s.frame, options.frames);

    dt_ = static_cast<float>(options.headless ? options.fixedDt : 1.0 / pacedFrameRate(eng));
    // Headless runs and captures draw every frame; a window at rest stops redrawing.
    drawEveryFrame_ = options.headless || capture_.active();
    p.render->setKeepsPicture(!drawEveryFrame_);
    eng.setHooks({
        .input =
            [this] {
              p_.input.update(dt_);
              if (p_.ui.input) p_.ui.input(eng_.scene(), p_.input, p_.platform->screenSize());
            },
        .render =
            [this] {
              using Draw = RedrawPolicy::Draw;
              const Draw draw = drawEveryFrame_ ? Draw::All
                                                : redraw_.decide(eng_, *p_.platform, p_.input, p_.render->hasDamage());
              drawn_ = draw != Draw::Nothing;
              if (!drawn_) return;
              p_.render->render(eng_.scene(), p_.platform->screenSize(), draw == Draw::Damage);
            },
    });
    p.render->setOverlay([this] {
      if (p_.ui.draw) p_.ui.draw(eng_.scene(), p_.platform->screenSize());
    });

    if (options.headless) {
      std::signal(SIGINT, onStopSignal);
      std::signal(SIGTERM, onStopSignal);
    }
    if (options.holdSceneLoad > 0) eng.setSceneLoadHold([this] { return frame_ <= options_.holdSceneLoad; });
  }

  /// One frame; false once the loop has ended.
  bool step() {
    if (options_.frames >= 0 && frame_ > options_.frames) return false;
    if (!p_.platform->pollEvents() || engine::services().quitter().quitRequested()) return false;
    if (gStopSignal) {
      engine::log::infof("Stopped by signal {} after frame {}", static_cast<int>(gStopSignal), frame_ - 1);
      return false;
    }
    // A window paces itself to the engine's target; headless runs keep the rate of the fixed step.
    if (!options_.headless) p_.platform->setTargetFrameRate(pacedFrameRate(eng_));
    engine::components::Camera::setScreenSize(p_.platform->screenSize());
    eng_.frame(dt_);
    retrySaving(eng_, saving_, notice_);
    if (drawn_) {
      capture_.afterFrame(*p_.platform, static_cast<uint64_t>(frame_));
      p_.platform->present();
    } else {
      p_.platform->skipPresent();
    }
    p_.audio->advance(dt_);
    if (auto c = eng_.quitRequested()) {
      code_ = *c;
      return false;
    }
    // A window measures its frames (a stall counts as at most a quarter second); headless runs
    // keep the fixed step.
    if (!options_.headless) dt_ = static_cast<float>(std::min(p_.platform->frameTime(), 0.25));
    ++frame_;
    // A headless run without a frame count ends with its touch script.
    return !(options_.headless && options_.frames < 0 && p_.input.sourceFinished());
  }

  /// Finishes the captures; returns the loop's exit code.
  int finish() {
    eng_.setSceneLoadHold({});
    capture_.finish();
    for (const auto& f : capture_.written()) engine::log::infof("Wrote {}", f.string());
    if (!capture_.failures().empty() && code_ == 0) code_ = 1;  // each reason is already in the log
    return code_;
  }

 private:
  engine::Engine& eng_;
  Program& p_;
  const AppOptions& options_;
  engine::SavingRetry& saving_;
  StorageNotice& notice_;
  engine::FrameCapture capture_;
  float dt_ = 1.0f / 60.0f;
  bool drawEveryFrame_ = true;
  RedrawPolicy redraw_;
  bool drawn_ = true;
  int code_ = 0;
  std::int64_t frame_ = 1;
};

}  // namespace

/// Everything a started program owns, in the order it is made (torn down by finish()).
struct Session::State {
  AppOptions options;
  // Where the game's parts meet; it outlives the engine and so every scene object.
  game::GameContext context;
  std::unique_ptr<engine::Engine> eng;
  Program p;
  std::unique_ptr<engine::SavingRetry> saving;  // retries while the data folder refuses saving
  std::unique_ptr<StorageNotice> notice;
  std::unique_ptr<FrameLoop> loop;
  int code = 0;
  bool finished = false;
};

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}

Session::~Session() {
  if (!state_->finished) finish();
}

std::unique_ptr<Session> Session::start(const AppOptions& options, int& exitCode) {
  exitCode = 0;
  // The touch script first: a bad one ends the run before anything opens.
  std::unique_ptr<engine::ScriptedTouchSource> script;
  if (!options.script.empty()) {
    engine::TouchScriptResult loaded = engine::ScriptedTouchSource::load(options.script);
    if (!loaded) {
      std::fprintf(stderr, "slime: %s\n", loaded.error.c_str());
      exitCode = 2;
      return nullptr;
    }
    script = std::move(loaded.source);
  }

  engine::FolderOptions fo;
  fo.dataDir = options.dataDir;
  fo.appFilesDir = options.appFiles;
  fo.authoring = options.authoring;
  fo.picturesDir = options.picturesDir;
  engine::FoldersResult folders = engine::resolveFolders(fo);
  if (!folders) {
    std::fprintf(stderr, "slime: %s\n", folders.error.c_str());
    exitCode = 1;
    return nullptr;
  }
  engine::setFolders(*folders.folders);
  if (!engine::log::setFile(folders.folders->data / "slime.log"))
    engine::log::warningf("Cannot write the log file in {}", folders.folders->data.string());
  // A store that cannot be read or written does not stop play; the player is told.
  if (!folders.folders->notWritable.empty()) engine::log::warningf("{}", folders.folders->notWritable);
  const engine::FileServicesResult store = engine::installFileServices(folders.folders->data);
  const std::string storageNotice = store.playerNotice();
  if (!storageNotice.empty()) {
    engine::log::warningf("{}", storageNotice);
    std::fprintf(stderr, "slime: %s\n", storageNotice.c_str());
  }
  engine::log::infof("Content from {}", engine::contentFolder().string());
  if (options.simWorker)
    engine::services().preferences().setInt(game::Slimer::kSimWorkerKey, *options.simWorker ? 1 : 0);
  engine::services().setReorderer(std::make_unique<BidiReorderer>());
  engine::services().setPhotos(
      std::make_unique<engine::DesktopPhotoSource>(engine::picturesFolder(options.picturesDir), options.photo));

  auto state = std::make_unique<State>();
  state->options = options;
  state->saving = std::make_unique<engine::SavingRetry>(store.file);
  game::GameContext& context = state->context;
  state->eng = std::make_unique<engine::Engine>(engine::EngineDesc{
      .resourceRoot = folders.folders->resources,
      .sceneFiles = sceneTable(engine::contentFolder()),
      .seed = options.seed,
  });
  engine::Engine& eng = *state->eng;
  registerComponents(eng.registry(), context);
  engine::registerResourceLoaders(eng.resources());
  gEngine = &eng;
  game::GameUtils::SetFrameDurationSource(&frameDuration);

  Program& p = state->p;
  engine::PlatformOptions po;
  po.headless = options.headless;
  po.size = options.size;
  po.targetFrameRate = options.headless ? std::max(1, static_cast<int>(std::lround(1.0 / options.fixedDt))) : 60;
  p.platform = engine::createPlatform(po);
  if (!p.platform) {
    std::fprintf(stderr, "slime: no graphics context could be opened\n");
    gEngine = nullptr;
    engine::log::setFile({});
    exitCode = 1;
    return nullptr;
  }
  p.render = std::make_unique<engine::components::RenderSystem>();
  if (!p.render->init()) {
    std::fprintf(stderr, "slime: the graphics context lacks a required feature (see the log)\n");
    gEngine = nullptr;
    engine::log::setFile({});
    exitCode = 1;
    return nullptr;
  }
  // A window drawn by the processor would keep it busy at High quality; the player may still
  // choose High in the settings.
  if (!options.headless && engine::gpu::isSoftwareRenderer()) context.defaultRenderQuality = game::RenderQuality::Low;
  game::ApplyStoredSettings(context);  // the player's sound and quality choices hold from the first frame

  engine::AudioDeviceDesc ad;
  ad.mode = options.headless ? engine::AudioMode::Loopback : engine::AudioMode::Default;
  if (!options.audioOut.empty()) {
    if (options.headless) ad.recordPath = options.audioOut;
    else engine::log::warning("--audio-out records headless runs only; the window plays to the device");
  }
  p.audio = engine::AudioDevice::open(ad);
  // A window rumbles a haptic device where SDL finds one; headless runs keep the logging vibrator.
  if (!options.headless) engine::services().setVibrator(std::make_unique<engine::SdlVibrator>());
  // A window hands files and web pages to the desktop; headless runs log what they would open.
  if (!options.headless) {
    engine::services().setBrowser(std::make_unique<engine::SdlWebBrowser>());
    engine::services().setLauncher(std::make_unique<engine::XdgOpenLauncher>());
    engine::services().setClipboard(std::make_unique<engine::SdlClipboard>());
  }

  if (script) {
    p.input.setSource(std::move(script));
  } else {
    auto sdl = std::make_unique<engine::SdlTouchSource>();
    auto* raw = sdl.get();
    p.platform->addSdlEventListener([raw](const SDL_Event& e) { raw->handleEvent(e); });
    p.input.setSource(std::move(sdl));
  }
  // A picture dropped on the window answers the open picker (or the next picture request).
  p.platform->addSdlEventListener([](const SDL_Event& e) {
    if (e.type != SDL_DROPFILE || !e.drop.file) return;
    if (auto* photos = dynamic_cast<engine::DesktopPhotoSource*>(&engine::services().photos()))
      photos->dropFile(e.drop.file);
    SDL_free(e.drop.file);
  });
  p.input.touches().setScreenToScene([](Vec2 screen, float distance) {
    auto* cam = engine::components::Camera::main();
    return cam ? cam->screenToWorldPoint({screen.x, screen.y, distance}) : Vec3{screen.x, screen.y, distance};
  });
  engine::components::setInput(&p.input);
  p.ui = uiHooks();
  engine::components::Camera::setScreenSize(p.platform->screenSize());

  // The advertising provider: the option, else the player's setting, else the house ads.
  const std::string adsChoice = !options.ads.empty() ? options.ads
                                                     : engine::services().preferences().getString(game::ADS_SETTING_KEY, "house");
  if (!game::InstallAdProvider(adsChoice, eng, options.seed)) {
    engine::log::warningf("Unknown advertising setting \"{}\"; using house ads", adsChoice);
    game::InstallAdProvider("house", eng, options.seed);
  }

  // The launch scene offers the privacy policy and hands over to the play scene.
  constexpr int kFirstScene = 0;
  engine::LoadResult loaded = options.scene.empty() ? eng.loadScene(kFirstScene) : eng.loadScene(options.scene);
  // The launch scene initialises the advertising (after consent for a provider that sends data);
  // a run started in another scene file does it here, under the same rule.
  if (!options.scene.empty()) engine::services().ads().initialize();
  if (!loaded) {
    std::fprintf(stderr, "slime: %s\n", loaded.error.c_str());
    state->code = 2;
  } else {
    // Not saving stands until saving comes back; a fresh start after a damaged store is told for a while.
    constexpr double kDamagedNoticeSeconds = 12;
    state->notice = std::make_unique<StorageNotice>(
        storageNotice, store ? kDamagedNoticeSeconds : std::numeric_limits<double>::infinity());
    state->loop = std::make_unique<FrameLoop>(eng, p, state->options, *state->saving, *state->notice);
  }
  return std::unique_ptr<Session>(new Session(std::move(state)));
}

bool Session::frame() { return state_->loop && !state_->finished && state_->loop->step(); }

int Session::finish() {
  State& s = *state_;
  if (s.finished) return s.code;
  s.finished = true;
  if (s.loop) s.code = s.loop->finish();
  engine::Engine& eng = *s.eng;
  Program& p = s.p;
  const AppOptions& options = s.options;
  int code = s.code;

  // The provider lets go of the scene first; scene objects go while the context and the audio
  // device still exist.
  engine::services().setAds(nullptr);
  eng.scene().clearAll();
  eng.resources().clear();
  eng.setHooks({});
  engine::components::setInput(nullptr);
  if (p.ui.release) p.ui.release();
  p.render->shutdown();
  p.render.reset();
  if (p.audio && !p.audio->finishRecording()) {
    engine::log::errorf("Cannot write {}", options.audioOut.string());
    if (code == 0) code = 1;
  } else if (!options.audioOut.empty() && options.headless && code == 0) {
    engine::log::infof("Wrote {}", options.audioOut.string());
  }
  p.audio.reset();
  p.input.setSource(nullptr);  // the SDL source lets go of its sensor before SDL shuts down
  if (!options.headless) engine::services().setVibrator(nullptr);  // closes the haptic device while SDL runs
  if (!options.headless) engine::services().setClipboard(nullptr);
  p.platform.reset();
  game::GameUtils::SetFrameDurationSource(nullptr);
  gEngine = nullptr;
  engine::log::setFile({});
  s.code = code;
  return code;
}

int run(const AppOptions& options) {
  int code = 0;
  std::unique_ptr<Session> session = Session::start(options, code);
  if (!session) return code;
  while (session->frame()) {
  }
  return session->finish();
}

}  // namespace app
