// The interface content of the play scene: the generated files are current, every object the code
// looks up is where it looks (first match wins), touches on the slime are not over the interface,
// and the hint's finger presses and lifts over the slime.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/content/slimer_stub.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_file.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/capture/capture_components.h"
#include "game/collection/slime_collection.h"
#include "game/shell/menu.h"
#include "game/shell/shell_components.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "tools/scene-gen/scene_gen.h"

namespace {

using engine::GameObject;
namespace fs = std::filesystem;

const fs::path kContent = fs::path(SLIME_SOURCE_DIR) / "content";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using contenttest::SlimerStub;

TEST(SceneContent, GeneratedFilesAreCurrent) {
  // Regenerate with tools/scene-gen/generate.sh after changing the generator.
  EXPECT_EQ(readText(kContent / "resources/UI/PlayCanvas.json"), scenegen::fileText(scenegen::playCanvas()));
  EXPECT_EQ(readText(kContent / "resources/UI/RecordCutoutCanvas.json"), scenegen::fileText(scenegen::recordCutoutCanvas()));
  EXPECT_EQ(readText(kContent / "scenes/launch.json"), scenegen::fileText(scenegen::launchScene()));
}

struct PlayCanvas : ::testing::Test {
  game::GameContext context;
  engine::Engine engine;
  engine::PixelSize screen{1080, 1920};
  GameObject* canvas = nullptr;
  GameObject* record = nullptr;

  void SetUp() override {
    engine::ui::registerComponents(engine.registry());
    engine.registry().add<SlimerStub>("Slimer");
    game::RegisterCollectionComponents(engine.registry(), context);
    game::RegisterShellComponents(engine.registry(), context);
    game::RegisterCreateComponents(engine.registry(), context);
    game::RegisterPhotoComponents(engine.registry(), context);
    game::RegisterCaptureComponents(engine.registry());
    nlohmann::json scene;
    scene["objects"] = nlohmann::json::array(
        {{{"name", "Slime"}, {"components", {{{"type", "Slimer"}}, {{"type", "SlimeCollection"}}, {{"type", "SlimeCreate"}}, {{"type", "ManageStirIngredients"}}, {{"type", "PhotoSlimes"}}, {{"type", "GamesManager"}}, {{"type", "GeneralScript"}}, {{"type", "SlimeShell"}}}}},
         nlohmann::json::parse(readText(kContent / "resources/UI/PlayCanvas.json")),
         nlohmann::json::parse(readText(kContent / "resources/UI/RecordCutoutCanvas.json")),
         {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}}});
    auto r = engine::loadSceneText(engine, scene.dump(), "play-canvas", true);
    ASSERT_TRUE(r.ok) << r.error;
    canvas = engine.scene().find("Canvas");
    record = engine.scene().find("RecordCutoutCanvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(record, nullptr);
  }
  GameObject* under(GameObject* root, const char* name) {
    GameObject* o = root ? root->findDeep(name) : nullptr;
    EXPECT_NE(o, nullptr) << name << " under " << (root ? root->path() : "(none)");
    return o;
  }
  void layout() { engine::ui::layoutScene(engine.scene(), screen); }
};

// Every object found below "Canvas" and "RecordCutoutCanvas" at start-up, with the kind it must
// have and the state the scene file gives it.
TEST_F(PlayCanvas, StartUpFindsEveryObjectWithItsKindAndState) {
  enum Kind { Node, Text, Image, Slider, Anim, Rect };
  enum Start { Any, Shown, Hidden };
  struct Row {
    const char* name;
    Kind kind;
    Start start;
  };
  const Row canvasRows[] = {
      {"Menu", Node, Shown}, {"ListButton", Image, Any}, {"ListPhoto", Image, Any}, {"CreateButton", Node, Any},
      {"SelectionRow", Node, Any}, {"SelectionHeader", Node, Any}, {"SlimeGrid", Rect, Any}, {"PhotoGrid", Rect, Any},
      {"ProgressBar", Node, Any}, {"SharePanel", Node, Hidden}, {"CreatePanel", Node, Hidden},
      {"GreenScreenOnboardPanel", Node, Hidden}, {"ShareOnboardPanel", Node, Hidden}, {"CreateStirExamplePanel", Node, Any},
      {"RecButton", Anim, Any}, {"StirSlider", Slider, Any}, {"BowlBlockers", Node, Any}, {"SlimeLockedPanel", Node, Hidden},
      {"SlimeAvailablePanel", Node, Hidden}, {"SlimeDeletePanel", Node, Hidden}, {"TrainSelectSlimePanel", Node, Hidden},
      {"SlimeAvailBadge", Node, Hidden}, {"SlimeAvailableCountText", Text, Any}, {"RatePanel", Node, Hidden},
      {"ShareImage", Image, Any}, {"SlimeSelectPanel", Node, Hidden}, {"WaitPanel", Node, Hidden},
      {"OnboardPanel", Anim, Hidden}, {"DemoFinger", Rect, Any}, {"SavePanel", Node, Hidden}, {"CreditText", Text, Any},
      {"RecPanel", Node, Any}, {"InfoPanel", Anim, Shown}, {"SlimeQuitPanel", Node, Hidden}};
  const Row recordRows[] = {{"RecordFrames", Node, Any},   {"ScreenCap", Image, Any},       {"RecordFinger", Rect, Any},
                            {"RecordFingerPoke", Rect, Any}, {"RecordBorderTR", Node, Any}, {"RecordBorderBL", Node, Any}};
  auto check = [&](GameObject* root, const Row& row) {
    GameObject* o = under(root, row.name);
    if (!o) return;
    switch (row.kind) {
      case Text: EXPECT_NE(o->getComponent<engine::ui::Text>(), nullptr) << row.name; break;
      case Image: EXPECT_NE(o->getComponent<engine::ui::Image>(), nullptr) << row.name; break;
      case Slider: EXPECT_NE(o->getComponent<engine::ui::Slider>(), nullptr) << row.name; break;
      case Anim: EXPECT_NE(o->getComponent<engine::ui::Animator>(), nullptr) << row.name; break;
      case Rect: EXPECT_NE(o->getComponent<engine::ui::RectTransform>(), nullptr) << row.name; break;
      case Node: break;
    }
    if (row.start != Any) {
      EXPECT_EQ(o->activeSelf(), row.start == Shown) << row.name;
    }
  };
  for (const Row& r : canvasRows) check(canvas, r);
  for (const Row& r : recordRows) check(record, r);
  // Found under the create panel.
  GameObject* create = under(canvas, "CreatePanel");
  under(create, "CreateLabelPanel");
  // Shown as panels open: each stays shown inside the panel that holds it.
  EXPECT_TRUE(under(canvas, "RecButton")->activeInHierarchy());
  EXPECT_TRUE(under(canvas, "CreditText")->activeInHierarchy());
}

// Names the code looks up below a panel, where an earlier match elsewhere would win.
TEST_F(PlayCanvas, LookupsBelowPanelsFindTheIntendedObject) {
  struct Row {
    const char* root;
    const char* name;
    const char* parent;  // the object the match must sit directly below
  };
  const Row rows[] = {
      {"ListButton", "LockedPanel", "ListButton"},        {"ListButton", "AvailablePanel", "ListButton"},
      {"ListButton", "DeleteButton", "ListButton"},       {"ListButton", "NewPanel", "ListButton"},
      {"ListButton", "LabelBackground", "ListButton"},    {"ListButton", "SlimeLabel", "LabelBackground"},
      {"LockedPanel", "CreditSlider", "LockedPanel"},     {"LockedPanel", "PriceText", "LockedPanel"},
      {"AvailablePanel", "PriceText", "AvailablePanel"},  {"ListPhoto", "LockedPanel", "ListPhoto"},
      {"ListPhoto", "DeleteButton", "ListPhoto"},         {"ListPhoto", "SlimeLabel", "LabelBackground"},
      {"SlimeLockedPanel", "PriceText", "SlimeLockedPanel"}, {"SlimeLockedPanel", "CreditSlider", "SlimeLockedPanel"},
      {"SlimeAvailablePanel", "AvailableImage", "SlimeAvailablePanel"},
      {"SlimeAvailablePanel", "PriceText", "SlimeAvailablePanel"},
      {"SlimeAvailablePanel", "BuyButton", "SlimeAvailablePanel"},
      {"SlimeDeletePanel", "DeleteImage", "SlimeDeletePanel"}, {"SlimeDeletePanel", "YesButton", "SlimeDeletePanel"},
      {"CreatePanel", "LabelBackground", "CreatePanel"},  {"CreatePanel", "LabelText", "LabelBackground"},
      {"CreatePanel", "CreateProtoPanel", "CreatePanel"}, {"CreatePanel", "CreateColorPanel", "CreatePanel"},
      {"CreatePanel", "CreateChildrenPanel", "CreatePanel"}, {"CreatePanel", "CreateDonePanel", "CreatePanel"},
      {"CreatePanel", "LabelInput", "CreateLabelPanel"},  {"CreatePanel", "DisplayText", "CreateLabelPanel"},
      {"CreateLabelPanel", "CreateLabelOkButton", "CreateLabelPanel"},
      {"CreateLabelPanel", "CreateLabelSkipButton", "CreateLabelPanel"},
      {"CreatePanel", "StirSlimePanel", "CreatePanel"},   {"StirSlimePanel", "Titles", "StirSlimePanel"},
      {"Titles", "TextProto", "Titles"}, {"Titles", "TextColor", "Titles"}, {"Titles", "TextChildren", "Titles"},
      {"RatePanel", "RateStarPanel", "RatePanel"},        {"RatePanel", "RateStars", "RateStarPanel"},
      {"RatePanel", "RateDoneButton", "RateStarPanel"},   {"RatePanel", "RateFeedbackPanel", "RatePanel"},
      {"RatePanel", "FeedbackInput", "RateFeedbackPanel"}, {"RatePanel", "RateThanksPanel", "RatePanel"},
  };
  for (const Row& r : rows) {
    GameObject* root = under(canvas, r.root);
    GameObject* o = under(root, r.name);
    if (o) {
      EXPECT_EQ(o->parent() ? o->parent()->name() : "", r.parent) << r.name << " under " << r.root;
    }
  }
  // The kinds the code relies on.
  auto has = [&](const char* root, const char* name, auto* type) {
    GameObject* o = under(under(canvas, root), name);
    EXPECT_TRUE(o && o->getComponent<std::remove_pointer_t<decltype(type)>>()) << name << " under " << root;
  };
  using namespace engine::ui;
  for (const char* entry : {"ListButton", "ListPhoto"}) {
    has(entry, entry, (Button*)nullptr);
    has(entry, entry, (Image*)nullptr);
    has(entry, "LockedPanel", (Button*)nullptr);
    has(entry, "AvailablePanel", (Button*)nullptr);
    has(entry, "DeleteButton", (Button*)nullptr);
    has(entry, "CreditSlider", (Slider*)nullptr);
    has(entry, "PriceText", (Text*)nullptr);
    has(entry, "SlimeLabel", (Text*)nullptr);
  }
  has("SlimeAvailablePanel", "BuyButton", (Button*)nullptr);
  has("SlimeDeletePanel", "YesButton", (Button*)nullptr);
  has("CreatePanel", "LabelInput", (InputField*)nullptr);
  has("CreatePanel", "DisplayText", (Text*)nullptr);
  has("RatePanel", "FeedbackInput", (InputField*)nullptr);
  has("RatePanel", "RateDoneButton", (Button*)nullptr);
  has("SelectionHeader", "SelectionHeader", (RectTransform*)nullptr);
  EXPECT_NE(under(canvas, "SelectionHeader")->getComponentInChildren<Text>(true), nullptr);

  // Grids: a vertical layout inside a scroll view; templates never below a grid (rebuilds
  // destroy every child there).
  GameObject* grid = under(canvas, "SlimeGrid");
  EXPECT_NE(grid->getComponent<VerticalLayoutGroup>(), nullptr);
  EXPECT_NE(grid->parent()->getComponentInParent<ScrollView>(), nullptr);
  EXPECT_NE(under(canvas, "PhotoGrid")->getComponent<GridLayoutGroup>(), nullptr);
  for (const char* t : {"SelectionHeader", "CreateButton", "ListButton", "ListPhoto"})
    for (const char* g : {"SlimeGrid", "PhotoGrid"}) EXPECT_FALSE(under(canvas, t)->isChildOf(*under(canvas, g))) << t;

  // Stir slider: range exactly 0..1. Credit sliders: fractions.
  auto* stir = under(canvas, "StirSlider")->getComponent<Slider>();
  EXPECT_EQ(stir->minValue, 0.0f);
  EXPECT_EQ(stir->maxValue, 1.0f);
  EXPECT_EQ(under(canvas, "CreditSlider")->getComponent<Slider>()->maxValue, 1.0f);
  // Rating: star buttons in order; the confirm button starts disabled; the extra pages hidden.
  GameObject* stars = under(canvas, "RateStars");
  ASSERT_EQ(stars->children().size(), 5u);
  for (GameObject* s : stars->children()) EXPECT_NE(s->getComponent<Button>(), nullptr);
  EXPECT_FALSE(under(canvas, "RateDoneButton")->getComponent<Button>()->interactable);
  EXPECT_FALSE(under(canvas, "RateFeedbackPanel")->activeSelf());
  EXPECT_FALSE(under(canvas, "RateThanksPanel")->activeSelf());
  // Progress bar: a row of images.
  GameObject* bar = under(canvas, "ProgressBar");
  ASSERT_FALSE(bar->children().empty());
  for (GameObject* c : bar->children()) EXPECT_NE(c->getComponent<Image>(), nullptr);
  // Base-slime buttons: a button with the lock badge as child 2.
  for (GameObject* b : under(canvas, "ProtoRow")->children()) {
    if (b->name() == "GreenscreenButton") continue;
    EXPECT_NE(b->getComponent<Button>(), nullptr) << b->name();
    ASSERT_GE(b->children().size(), 3u) << b->name();
    EXPECT_EQ(b->children()[2]->name(), "LockBadge") << b->name();
  }
  // Animator parameters the code sets.
  auto params = [&](const char* name) {
    std::vector<std::string> out;
    for (auto& p : under(canvas, name)->getComponent<Animator>()->parameters) out.push_back(p.name + (p.trigger ? "!" : ""));
    return out;
  };
  EXPECT_EQ(params("InfoPanel"), (std::vector<std::string>{"IsActive", "Pop!"}));
  EXPECT_EQ(params("RecButton"), (std::vector<std::string>{"Enabled"}));
}

// At start only the play controls and the credit counter are up (the menu is hidden while the demo
// flag is set): a touch anywhere between them lands on the slime, and nothing full-screen catches.
TEST_F(PlayCanvas, TouchesOnTheSlimeAreNotOverTheInterface) {
  under(canvas, "Menu")->setActive(false);
  layout();
  int over = 0, checked = 0;
  for (float y = 400; y <= 1600; y += 50)
    for (float x = 40; x <= 1040; x += 50) {
      ++checked;
      if (engine::ui::raycast(engine.scene(), {x, y})) ++over;
    }
  EXPECT_EQ(over, 0) << "of " << checked;
  // Every control visible at start is hit where it is drawn.
  auto* rec = under(canvas, "RecButton")->getComponent<engine::ui::RectTransform>();
  EXPECT_EQ(engine::ui::raycast(engine.scene(), rec->screenRect().center()), &rec->gameObject());

  // Only a dialog or page that starts hidden (its backdrop takes every touch while it is up) may
  // cover the whole screen and catch touches; the play view never does.
  std::set<GameObject*> startHidden;
  for (GameObject* root : {canvas, record})
    root->visit([&](GameObject& o) {
      for (GameObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) startHidden.insert(&o);
      return true;
    });
  for (GameObject* root : {canvas, record})
    root->visit([&](GameObject& o) {
      o.setActive(true);
      return true;
    });
  layout();
  for (auto* g : canvas->getComponentsInChildren<engine::ui::Graphic>(true)) {
    if (!g->raycastTarget) continue;
    auto* rt = g->gameObject().getComponent<engine::ui::RectTransform>();
    engine::ui::Rect r = rt->screenRect();
    if (startHidden.count(&g->gameObject())) continue;
    EXPECT_FALSE(r.width >= screen.width - 1 && r.height >= screen.height - 1) << g->gameObject().path();
  }
}

// The hint: in both states "DemoFinger" goes below 0.9 in scale z (pressing) and back up, moves
// while it presses, and stays over the middle of the screen, where the slime is.
TEST_F(PlayCanvas, HintFingerPressesDragsAndLiftsOverTheSlime) {
  GameObject* onboard = under(canvas, "OnboardPanel");
  GameObject* finger = under(canvas, "DemoFinger");
  auto* anim = onboard->getComponent<engine::ui::Animator>();
  onboard->setActive(true);
  for (const char* stateName : {"DemoFinger1", "FingerSwipe"}) {
    anim->Play(stateName, 0, 0);
    float minZ = 10, maxZ = 0, pressedTravel = 0;
    int presses = 0;
    bool wasPressing = false;
    Vec2 last{};
    for (int f = 0; f < 40 * 8; ++f) {
      anim->step(1 / 40.0f);
      layout();
      const float z = finger->transform().localScale().z;
      const Vec3 w = finger->transform().position();  // an interface object's world position is its screen pixel
      const bool pressing = z < 0.9f;
      minZ = std::min(minZ, z);
      maxZ = std::max(maxZ, z);
      if (pressing && !wasPressing) ++presses;
      if (pressing) {
        EXPECT_TRUE(w.x > 150 && w.x < 930 && w.y > 450 && w.y < 1500) << stateName << " at " << w.x << "," << w.y;
        if (wasPressing) pressedTravel += std::hypot(w.x - last.x, w.y - last.y);
      }
      last = {w.x, w.y};
      wasPressing = pressing;
    }
    EXPECT_EQ(anim->currentState(), stateName);
    EXPECT_LT(minZ, 0.9f) << stateName;
    EXPECT_GE(maxZ, 0.9f) << stateName;
    EXPECT_GE(presses, 2) << stateName << ": presses and lifts again (it loops)";
    EXPECT_GT(pressedTravel, 300) << stateName << ": drags while pressing";
  }
}

}  // namespace
