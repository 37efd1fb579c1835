// Headless pictures of the play scene's interface, one panel shown at a time, over a slime
// texture, and of the launch scene (written to <build>/scene-screenshots/ to look at).
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/content/slimer_stub.h"
#include "engine/components/loaders.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_file.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/image.h"
#include "engine/platform/platform.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"
#include "game/capture/capture_components.h"
#include "game/collection/slime_collection.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"

namespace {

using engine::GameObject;
namespace fs = std::filesystem;

// Draws the play and launch scenes without a window and writes one PNG for each chosen state of
// the interface. The suite opens one platform for its tests, while each test builds a new engine,
// registers the component types, loads a scene, switches objects on or off by name and calls
// shoot. shootAll does this for a table of states and brings the shared panels back after each.
// The pictures are not compared with stored ones; the checks cover loading, finding objects,
// reading the screen, a minimum of drawn quads and saving.
const fs::path kContent = fs::path(SLIME_SOURCE_DIR) / "content";

// A file that cannot be opened gives an empty string, which json::parse in loadPlay then rejects
// with an exception.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using contenttest::SlimerStub;

// One picture per entry: the objects shown (parents first), with the play controls hidden when
// the panel covers the whole screen.
struct Shot {
  // Serves as the file name of the picture and as the key shootAll compares for extra set-up, so
  // renaming an entry here means renaming it there too.
  const char* name;
  std::vector<const char*> objects;
  bool hidePlay;
};

struct Pictures : ::testing::Test {
  // Shared by the tests of the suite; when it is null, SetUp skips the test.
  static inline std::unique_ptr<engine::Platform> platform;
  // Declared before engine, so it is destroyed after the engine whose component registrations are
  // handed this object.
  game::GameContext context;
  std::unique_ptr<engine::Engine> engine;
  // SetUp replaces this with the platform's own size; layout and drawing both use it, so they
  // agree.
  engine::PixelSize screen{540, 960};

  static void SetUpTestSuite() {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = {540, 960};
    platform = engine::createPlatform(o);
  }
  static void TearDownTestSuite() {
    // The interface's GPU objects are released first, while the platform still exists.
    engine::ui::releaseGpu();
    platform.reset();
  }
  void SetUp() override {
    // Skipping returns from SetUp with engine still null, and TearDown runs all the same, which is
    // why it checks the pointer.
    if (!platform) GTEST_SKIP() << "no headless GL context";
    screen = platform->screenSize();
    engine = std::make_unique<engine::Engine>(engine::EngineDesc{.resourceRoot = kContent / "resources"});
    // Scene files name component types by text, so each type is registered before a test loads a
    // scene.
    engine::ui::registerComponents(engine->registry());
    engine::registerResourceLoaders(engine->resources());
    // The stub takes the name "Slimer", the type that the Slime object in loadPlay asks for.
    engine->registry().add<SlimerStub>("Slimer");
    game::RegisterCollectionComponents(engine->registry(), context);
    game::RegisterShellComponents(engine->registry(), context);
    game::RegisterCreateComponents(engine->registry(), context);
    game::RegisterPhotoComponents(engine->registry(), context);
    game::RegisterCaptureComponents(engine->registry());
  }
  void TearDown() override {
    if (engine) engine->scene().clearAll();
  }
  // The slime stands in as a full-screen picture on a canvas below the interface.
  static nlohmann::json backdrop() {
    // Anchors from (0,0) to (1,1) with a zero sizeDelta stretch the picture over the whole canvas
    // at any screen size; sortOrder -1 puts that canvas below those with a higher order.
    return nlohmann::json::parse(R"({"name":"Backdrop","components":[{"type":"Canvas","fields":{"sortOrder":-1}},{"type":"RectTransform"}],
      "children":[{"name":"SlimePicture","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},
      {"type":"Image","fields":{"sprite":"Textures/Slime_Candy"}}]}]})");
  }
  // Puts the scene together in memory: one object carrying the game components, the backdrop, the
  // two canvases read from the content folder and an event system, then loads it as text like a
  // scene file.
  void loadPlay() {
    nlohmann::json scene;
    // In nlohmann::json a braced list becomes an object when each element is a pair starting with
    // a string, and an array otherwise. The extra braces around each "type" pair therefore make it
    // an object of its own inside the components array.
    scene["objects"] = nlohmann::json::array({{{"name", "Slime"}, {"components", {{{"type", "Slimer"}}, {{"type", "SlimeCollection"}}, {{"type", "SlimeCreate"}}, {{"type", "ManageStirIngredients"}}, {{"type", "PhotoSlimes"}}, {{"type", "GamesManager"}}, {{"type", "GeneralScript"}}, {{"type", "SlimeShell"}}}}}, backdrop(),
                                              nlohmann::json::parse(readText(kContent / "resources/UI/PlayCanvas.json")),
                                              nlohmann::json::parse(readText(kContent / "resources/UI/RecordCutoutCanvas.json")),
                                              {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}});
    auto r = engine::loadSceneText(*engine, scene.dump(), "play-canvas", true);
    ASSERT_TRUE(r.ok) << r.error;
  }
  // A missing name is recorded as a failure with that name, but the test goes on and gets null;
  // show skips the null.
  GameObject* find(const char* name) {
    GameObject* o = engine->scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  void show(const char* name, bool on = true) {
    if (GameObject* o = find(name)) o->setActive(on);
  }
  // Each step is 0.025 s of simulated time, so 30 frames are 0.75 s whatever the speed of the
  // machine.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1 / 40.0);
  }
  // Runs one frame so that changes just made to the objects take effect, then lays out, clears,
  // draws, reads back and saves. Layout comes after the frame because the frame may still move or
  // resize things.
  void shoot(const std::string& name) {
    frames(1);
    engine::ui::layoutScene(engine->scene(), screen);
    glClearColor(0.9f, 0.85f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine::ui::DrawStats stats = engine::ui::draw(engine->scene(), screen);
    // Read before present, since a back buffer need not keep its contents once it has been
    // presented.
    auto img = platform->readScreen();
    platform->present();
    ASSERT_TRUE(img.has_value());
    // At least 4 quads must be drawn, so a nearly empty picture fails; the PNG is still written
    // and can be looked at.
    EXPECT_GT(stats.quads, 3) << name;
    auto dir = fs::path(SLIME_BINARY_DIR) / "scene-screenshots";
    fs::create_directories(dir);
    EXPECT_TRUE(engine::savePngFile(dir / (name + ".png"), *img));
  }
  void shootAll(const std::vector<Shot>& shots);
  // A few grid entries in their display states, as the grid builder makes them.
  void fillGrid() {
    auto& sc = engine->scene();
    GameObject* grid = find("SlimeGrid");
    // The headers and entries are copies of template objects already in the scene, placed under
    // the grid and then switched on.
    auto header = [&](const char* title) {
      GameObject* h = sc.instantiate(*find("SelectionHeader"), grid);
      h->setActive(true);
      h->getComponentInChildren<engine::ui::Text>(true)->text = title;
    };
    // An empty string leaves its part out. With "LockedPanel" and "5,000", the copy's LockedPanel
    // is switched on and its PriceText set, while an empty text leaves the label untouched.
    auto entry = [&](const char* texture, const char* text, const char* overlay, const char* price) {
      GameObject* e = sc.instantiate(*find("ListButton"), grid);
      e->setActive(true);
      e->getComponent<engine::ui::Image>()->sprite = texture;
      if (*text) {
        // Searches inside the new copy, because the other copies contain children of the same
        // name.
        e->findDeep("LabelBackground")->setActive(true);
        e->findDeep("SlimeLabel")->getComponent<engine::ui::Text>()->text = text;
      }
      if (*overlay) {
        GameObject* o = e->findDeep(overlay);
        o->setActive(true);
        if (*price) o->findDeep("PriceText")->getComponent<engine::ui::Text>()->text = price;
        // The slider is looked up and may be absent from an overlay; where there is one, 0.4 shows
        // it partly filled.
        if (GameObject* s = o->findDeep("CreditSlider")) s->getComponent<engine::ui::Slider>()->value = 0.4f;
      }
    };
    header("My Slimes");
    GameObject* create = sc.instantiate(*find("CreateButton"), grid);
    create->setActive(true);
    entry("Textures/Slime_Galaxy", "Star dust", "DeleteButton", "");
    header("Classic");
    entry("Textures/Slime_Classic", "", "", "");
    entry("Textures/Slime_Mint", "", "NewPanel", "");
    entry("Textures/Slime_Lava", "", "LockedPanel", "5,000");
    entry("Textures/Slime_Ocean", "", "AvailablePanel", "1,200");
  }
};

// Takes four pictures from one loaded scene, each starting from the state the previous one left,
// so the order of the steps matters.
TEST_F(Pictures, PlayViewMenuAndHint) {
  loadPlay();
  // The start: the menu hidden while the demo runs, only the play controls and the counter up.
  show("Menu", false);
  find("CreditText")->getComponent<engine::ui::Text>()->text = "12,840";
  shoot("play");
  show("Menu");
  shoot("menu");
  show("Menu", false);
  show("OnboardPanel");
  find("OnboardPanel")->getComponent<engine::ui::Animator>()->Play("FingerSwipe");
  // With the extra frame in shoot, the picture shows the animation 31 × 0.025 = 0.775 s in.
  frames(30);
  shoot("onboard-swipe");
  find("OnboardPanel")->getComponent<engine::ui::Animator>()->Play("DemoFinger1");
  // 61 frames in all, so this picture is taken about 1.5 s into the clip.
  frames(60);
  shoot("onboard-demo");
}

// Handles each entry in the same order: hide the play controls if asked, show the listed objects,
// apply the set-up tied to the entry's name, take the picture, and restore.
void Pictures::shootAll(const std::vector<Shot>& shots) {
  for (const Shot& s : shots) {
    if (s.hidePlay) {
      show("RecPanel", false);
      show("InfoPanel", false);
    }
    std::string n = s.name;
    for (const char* o : s.objects) show(o);
    // RateStarPanel is hidden for these two, so the feedback or thanks panel appears without it;
    // the restoring step switches it on again.
    if (n == "rate-feedback" || n == "rate-thanks") show("RateStarPanel", false);
    if (n == "create-label") find("LabelInput")->getComponent<engine::ui::InputField>()->setTextWithoutNotify("Bubble Pop");
    if (n == "create-done") find("LabelText")->getComponent<engine::ui::Text>()->text = "Bubble Pop";
    // Values set by these name checks are not put back after the picture, so entries later in the
    // table still find this mark, the slider value and Glue1 as they were left.
    if (n == "demo-overlay") find("Dot2")->findDeep("Mark")->setActive(true);
    if (n == "create-stir") {
      find("StirSlider")->getComponent<engine::ui::Slider>()->value = 0.45f;
      find("Glue1")->setActive(true);  // the Classic recipe's first ingredient
      find("Glue1")->getComponent<engine::ui::Animator>()->SetBool("Show", true);
    }
    shoot(s.name);
    // After each entry the listed objects are off and the three panels below are on, whether or
    // not the entry had hidden them, so the next one starts from the same visibility.
    for (const char* o : s.objects) show(o, false);
    show("RateStarPanel");
    show("RecPanel");
    show("InfoPanel");
  }
}

// The grid is filled once, before the table, and its copies stay in place for all the pictures of
// this test.
TEST_F(Pictures, SelectionAndCreatePanels) {
  loadPlay();
  show("Menu", false);
  fillGrid();
  // Objects are switched on for their own entry only, so "select-photos" names SlimeSelectPanel
  // again although "select" has just shown it.
  shootAll({
      {"select", {"SlimeSelectPanel"}, true},
      {"select-photos", {"SlimeSelectPanel", "PhotoPage"}, true},
      {"train", {"SlimeSelectPanel", "TrainSelectSlimePanel", "SlimeAvailBadge"}, true},
      {"locked", {"SlimeSelectPanel", "SlimeLockedPanel"}, true},
      {"available", {"SlimeSelectPanel", "SlimeAvailablePanel"}, true},
      {"delete", {"SlimeSelectPanel", "SlimeDeletePanel"}, true},
      {"create-proto", {"CreatePanel", "CreateProtoPanel"}, true},
      {"create-stir", {"CreatePanel", "StirSlimePanel", "CreateStirExamplePanel"}, true},
      {"create-color", {"CreatePanel", "CreateColorPanel"}, true},
      {"create-children", {"CreatePanel", "CreateChildrenPanel"}, true},
      {"create-label", {"CreatePanel", "CreateLabelPanel"}, true},
      {"create-done", {"CreatePanel", "CreateDonePanel", "LabelBackground"}, true},
      {"greenscreen", {"GreenScreenOnboardPanel"}, false},
      {"games", {"GamesPanel"}, false},
      {"photo-picker", {"PhotoPickerPanel", "PickerNoteText"}, false},
      {"photo-error", {"PhotoErrorPanel"}, false},
  });
}

// Uses the same table run without filling the grid, as no entry here shows SlimeSelectPanel.
TEST_F(Pictures, ShellPanels) {
  loadPlay();
  show("Menu", false);
  shootAll({
      {"share", {"SharePanel"}, true},
      {"share-hint", {"ShareOnboardPanel"}, false},
      {"rate", {"RatePanel"}, false},
      {"rate-feedback", {"RatePanel", "RateFeedbackPanel"}, false},
      {"rate-thanks", {"RatePanel", "RateThanksPanel"}, false},
      {"settings", {"SettingsPanel"}, false},
      {"video-notice", {"VideoNotAvailable"}, false},
      {"quit", {"SlimeQuitPanel"}, false},
      {"save", {"SavePanel"}, false},
      {"wait", {"WaitPanel"}, false},
      {"video", {"VideoPanel"}, false},
      {"demo-overlay", {"SlimePlayPanel"}, true},
      {"demo-end", {"DemoSlime", "GetStartedButton"}, true},
      {"modes", {"ModesScreen"}, true},
      {"loading", {"Loading"}, false},
      {"record-frame", {"RecordFrames"}, false},
  });
}

// Loads the launch scene straight from its file, without the backdrop or the play canvases, and
// takes a second picture with PrivacyPanel exchanged for Loading.
TEST_F(Pictures, LaunchScene) {
  auto r = engine::loadSceneText(*engine, readText(kContent / "scenes/launch.json"), "launch", true);
  ASSERT_TRUE(r.ok) << r.error;
  shoot("launch");
  show("PrivacyPanel", false);
  show("Loading");
  shoot("launch-loading");
}

}  // namespace
