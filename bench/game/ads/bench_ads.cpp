// What the house ads cost the frame, drawn headless at 540 x 960 over an empty scene so only the
// ads' own work is timed: the frame in which an interstitial or a rewarded showcase is shown (the
// show call, the icon read and decoded, the views built, laid out and drawn), and the frame cost
// of a visible banner against the same frame without one. Times are the main thread's CPU time;
// "maxMs" is the slowest frame seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include <epoxy/gl.h>

#include "engine/components/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/ads/house_ads.h"

namespace {

const std::string kContent = std::string(SLIME_SOURCE_DIR) + "/content";
constexpr engine::PixelSize kScreen{540, 960};

engine::Platform* platform() {
  static std::unique_ptr<engine::Platform> p = [] {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = kScreen;
    return engine::createPlatform(o);
  }();
  return p.get();
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// An empty scene with the house ads attached; each frame is the engine's and the interface's draw.
struct Ads {
  engine::Engine eng{{.resourceRoot = kContent + "/resources", .seed = 5}};
  game::HouseAdProvider* house = nullptr;
  bool drawn = false;

  explicit Ads(game::HouseAdDesc desc = {}) {
    engine::log::setStderrLevel(engine::log::Level::Error);
    engine::setFolders({.data = std::filesystem::temp_directory_path() / "slime-bench-ads",
                        .appFiles = kContent + "/app-files",
                        .resources = kContent + "/resources",
                        .temp = std::filesystem::temp_directory_path() / "slime-bench-ads" / "tmp"});
    drawn = platform() && engine::ui::init();
    engine::components::Camera::setScreenSize(kScreen);  // as the program does before its first frame
    Install(std::move(desc));
    AppScreen();
  }
  /// A canvas with a picture and a label, drawn as the program's own panels always are before an
  /// ad can appear (the interface renderer's first draw is not the ads' cost).
  void AppScreen() {
    engine::GameObject* root = eng.scene().createObject("AppCanvas");
    root->addComponent<engine::ui::Canvas>();
    root->addComponent<engine::ui::RectTransform>();
    engine::GameObject* label = eng.scene().createObject("Label", root);
    label->addComponent<engine::ui::RectTransform>()->sizeDelta = {600, 120};
    label->addComponent<engine::ui::Image>()->cornerRadius = 40;
    label->addComponent<engine::ui::Text>()->text = "Slime 0123456789";
    Frame();
  }
  ~Ads() {
    engine::services().setAds(nullptr);
    eng.scene().clearAll();
    engine::setFolders({});
    engine::log::setStderrLevel(engine::log::Level::Info);
  }
  /// A fresh provider (an empty icon cache), so every show pays the icon decode.
  void Install(game::HouseAdDesc desc) {
    engine::services().setAds(nullptr);
    desc.seed = 5;
    desc.videos = {1000, 1000};
    desc.interstitials = {1000, 1000};
    desc.interstitialCloseDelay = 0;
    if (!desc.lockedSlimes) desc.lockedSlimes = game::LockedCatalogueSlimes;
    if (!desc.builtinSlimes) desc.builtinSlimes = game::FreeCatalogueSlimes;
    auto provider = std::make_unique<game::HouseAdProvider>(std::move(desc));
    house = provider.get();
    provider->attach(&eng);
    engine::services().setAds(std::move(provider));
    house->initialize();
  }
  void Frame() {
    eng.frame(1.0 / 40);
    if (drawn) engine::ui::draw(eng.scene(), kScreen);
  }
};

/// Times `show` plus the frame that follows, `frames` times; closes the ad between rounds.
template <typename Show>
void TimeShowing(benchmark::State& state, Ads& a, Show show) {
  double maxMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a.Install({});
    a.Frame();
    state.ResumeTiming();
    const double t0 = threadCpuMs();
    show();
    a.Frame();
    const double ms = threadCpuMs() - t0;
    maxMs = std::max(maxMs, ms);
    state.PauseTiming();
    if (a.drawn) glFinish();
    a.house->closeNow();
    a.Frame();
    state.ResumeTiming();
  }
  state.counters["maxMs"] = maxMs;
  if (!a.drawn) state.SetLabel("not drawn: no graphics context");
}

void BM_ShowInterstitial(benchmark::State& state) {
  Ads a;
  TimeShowing(state, a, [] { engine::services().ads().showInterstitial(); });
}
BENCHMARK(BM_ShowInterstitial)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StartShowcase(benchmark::State& state) {
  Ads a;
  TimeShowing(state, a, [] { engine::services().ads().showRewardedVideo([](bool) {}); });
}
BENCHMARK(BM_StartShowcase)->Unit(benchmark::kMillisecond)->Iterations(40);

// range(0): 0 no banner, 1 a standard banner, 2 a medium rectangle, 3 a medium rectangle that
// changes its slime every frame (the cycling's worst case).
void BM_FrameWithBanner(benchmark::State& state) {
  game::HouseAdDesc desc;
  if (state.range(0) == 3) desc.bannerCycleSeconds = 0;
  Ads a(desc);
  if (state.range(0) > 0) {
    const auto size = state.range(0) == 1 ? engine::BannerSize::standard() : engine::BannerSize::mediumRectangle();
    engine::BannerId id = a.house->createBanner("bench", size, engine::BannerPosition::Bottom);
    a.house->loadBanner(id);
  }
  for (int i = 0; i < 10; ++i) a.Frame();  // icons decoded, layouts cached
  double maxMs = 0;
  for (auto _ : state) {
    const double t0 = threadCpuMs();
    a.Frame();
    maxMs = std::max(maxMs, threadCpuMs() - t0);
  }
  state.counters["maxMs"] = maxMs;
  if (!a.drawn) state.SetLabel("not drawn: no graphics context");
}
BENCHMARK(BM_FrameWithBanner)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
