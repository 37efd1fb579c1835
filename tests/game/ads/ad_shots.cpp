// Developer tool (not a test): pictures of the house ads over the real play scene, drawn headless:
// the interstitial (counting down, then closable), the rewarded showcase with its countdown and at
// its end, and both banner sizes. Usage: slime_ad_shots OUT_DIR [WxH]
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
#include "game/ads/house_ads.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_apply.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"

// Returns 2 for missing arguments or a scene that won't load, 1 when the platform or renderer
// can't start or a picture fails, and 0 otherwise. The order of the shots matters: frames run for
// one picture also move the ad on screen forward for the next.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: slime_ad_shots OUT_DIR [WxH]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::filesystem::path content = engine::contentFolder();
  const auto data = std::filesystem::temp_directory_path() / "slime-grid-shots";
  // Emptied first, so preferences and files left by an earlier run can't change the pictures.
  std::filesystem::remove_all(data);
  engine::setFolders({.data = data,
                      .appFiles = content / "app-files",
                      .resources = content / "resources",
                      .temp = data / "tmp"});
  int w = 540, h = 960;
  // sscanf writes just the numbers it can match: "720" alone gives 720x960, and text with no
  // leading number keeps 540x960.
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);

  game::GameContext context;
  engine::Engine eng({.resourceRoot = content / "resources", .seed = 1});
  // The component types have to be registered before loadScene below builds objects from the file.
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry(), context);
  game::RegisterDataApply(eng.registry(), context);
  game::RegisterCollectionComponents(eng.registry(), context);
  auto platform = engine::createPlatform({.headless = true, .size = {w, h}, .targetFrameRate = 40});
  if (!platform) return 1;
  engine::components::RenderSystem render;
  if (!render.init()) return 1;
  game::RegisterSlimeShader(render.renderer().shaders());
  auto audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Input input;
  // This is a pointer to a local; the teardown at the end sets it back to null while the input
  // still exists.
  engine::components::setInput(&input);
  engine::components::Camera::setScreenSize(platform->screenSize());
  engine::ui::init();
  render.setOverlay([&] { engine::ui::draw(eng.scene(), platform->screenSize()); });
  // The 0.025 s step is one frame at the platform's 40 frames a second, the same step shot()
  // passes to eng.frame().
  eng.setHooks({.input = [&] { input.apply({}, 0.025f); },
                .render = [&] { render.render(eng.scene(), platform->screenSize()); }});
  context.constants.IsDemo = true;
  if (auto r = eng.loadScene(content / "scenes/play.json"); !r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 2;
  }
  int code = 0;
  // Runs the given number of frames and saves the last one. That frame is read back before it is
  // presented: with 3 frames, the first two are presented at once and the third after
  // readScreen(). A failed picture sets the exit code but lets the remaining shots go on.
  auto shot = [&](const char* name, int frames) {
    for (int i = 0; i < frames; ++i) {
      eng.frame(0.025);
      if (i + 1 < frames) platform->present();
    }
    auto img = platform->readScreen();
    platform->present();
    const auto file = out / (std::string(name) + ".png");
    if (!img || !engine::savePngFile(file, *img))
      code = 1;
    else
      std::printf("%s\n", file.string().c_str());
  };
  game::InstallAdProvider("house", eng, 5);
  engine::AdProvider& ads = engine::services().ads();
  // The concrete type is needed for closeNow(), which is called below to end the interstitial.
  auto* house = dynamic_cast<game::HouseAdProvider*>(&ads);
  ads.initialize();
  shot("play", 3);
  // Where the coin video's path lies on this screen (for touch scripts): each panel shown in turn.
  for (const char* name : {"CreateSlimeButton", "ProtoClassic", "CoinVideoButton"}) {
    std::string n = name;
    std::string last = n;
    engine::GameObject* o = nullptr;
    for (engine::GameObject* r : eng.scene().roots())
      if ((o = r->findDeep(last))) break;
    if (!o) continue;
    // The loop only switches objects on, so a panel opened by an earlier round has to be hidden
    // here by hand.
    if (last == "CoinVideoButton")
      for (engine::GameObject* r : eng.scene().roots())
        if (engine::GameObject* sheet = r->findDeep("CreateProtoPanel")) sheet->setActive(false);
    // An object shows only while its whole chain of parents is active, so the chain is switched on
    // up to the root.
    for (engine::GameObject* p = o; p; p = p->parent()) p->setActive(true);
    shot(("path-" + last).c_str(), 2);
    // Read after the shot, whose two frames give the newly shown panel time to be laid out.
    const auto c = o->getComponent<engine::ui::RectTransform>()->screenRect().center();
    std::printf("%s at %.0f %.0f\n", last.c_str(), c.x, c.y);
  }
  for (const char* panel : {"CreatePanel", "StirSlimePanel"})
    for (engine::GameObject* r : eng.scene().roots())
      if (engine::GameObject* o = r->findDeep(panel)) o->setActive(false);
  ads.showInterstitial();
  // 10 frames are 0.25 s, still inside the countdown. The next 80 bring the total to 2.25 s, past
  // the 2 s before which closeNow() has no effect.
  shot("interstitial-counting", 10);
  shot("interstitial", 80);
  house->closeNow();
  bool earned = false;
  // The callback writes to a local and may run during the later shots, so the result is printed
  // only after the last of them.
  ads.showRewardedVideo([&](bool r) { earned = r; });
  // The showcase pictures are taken 1 s, 1.425 s, 4.55 s and 6.05 s after the start (40, 57, 182
  // and 242 frames).
  shot("showcase", 40);
  shot("showcase-press", 17);
  shot("showcase-end", 125);
  shot("after-showcase", 60);
  std::printf("showcase earned: %s\n", earned ? "yes" : "no");
  engine::BannerId strip = ads.createBanner("shots", engine::BannerSize::standard(), engine::BannerPosition::Bottom);
  ads.loadBanner(strip);
  shot("banner", 3);
  // Both banners sit at the bottom, so the first goes before the second is created.
  ads.destroyBanner(strip);
  engine::BannerId card = ads.createBanner("shots", engine::BannerSize::mediumRectangle(), engine::BannerPosition::Bottom);
  ads.loadBanner(card);
  shot("medium-rectangle", 3);
  // The provider is removed while the engine it was installed with still exists; ads and house
  // must not be used after this.
  engine::services().setAds(nullptr);

  eng.scene().clearAll();
  engine::components::setInput(nullptr);
  // The interface lets go of its GPU resources before the renderer shuts down.
  engine::ui::releaseGpu();
  render.shutdown();
  std::filesystem::remove_all(data);
  return code;
}
