// The real play scene headless, with the real catalogue and file-backed preferences and analytics
// in a fresh data folder: a scripted touch session earns credits, the selection grid opens with a
// slime now affordable, the slime is bought and played, the player's own slime is deleted, and
// the stored preferences and "analytics.jsonl" show all of it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui.h"
#include "game/collection/catalogue.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_apply.h"
#include "game/data/slime_storage.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/shell/menu.h"
#include "grid_fixture.h"
#include "tests/support/play_scene.h"

namespace game {
namespace {

using engine::GameObject;

struct Play : support::PlayScene {
  Play() : support::PlayScene({.seed = 11, .dataFolder = true}) {}
  void Touch(engine::TouchPhase phase, float x, float y) {
    FrameWith({{.index = 0, .phase = phase, .position = {x, y}}});
  }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  /// A press and lift without movement.
  void Tap(float x, float y) {
    Touch(engine::TouchPhase::Down, x, y);
    Touch(engine::TouchPhase::Up, x, y);
  }
  const SlimeUIElement& Entry(std::string_view name) {
    for (const SlimeUIElement& e : C().slimeListElems)
      if (e.name == name) return e;
    throw std::runtime_error("no grid entry " + std::string(name));
  }
  GameObject* Obj(engine::ObjectId id) { return eng.scene().resolve(id); }
  void Click(GameObject* o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->activeInHierarchy()) << o->path();
    o->getComponent<engine::ui::Button>()->click();
  }
};

TEST(PlayIntegration, EarnBuySwitchAndDelete) {
  Play p;
  // The player's own slime, with its icon, placed before the scene starts.
  const std::string mine = "__user_2500000000@" + Base64UrlEncode("Mine");
  SlimeData own;
  own.velocityDecay = 0.2f;
  ASSERT_TRUE(SlimeStorage::CreatePersistentFolders());
  ASSERT_TRUE(SlimeStorage::Save(SlimeStorage::GetPersistentFname(mine), own));
  std::filesystem::create_directories(SlimeStorage::GetPersistentIconFname(mine).parent_path());
  ASSERT_TRUE(
      engine::writeFileAtomic(SlimeStorage::GetPersistentIconFname(mine), testing::JpegBytes(64, 64)).ok);

  engine::services().preferences().setInt("credits", 250);

  ASSERT_TRUE(p.eng.loadScene(std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/play.json").ok);
  game::SkipMenuStart(p.eng.scene(), p.context);
  p.Frame();
  p.Frame();
  ASSERT_NE(Slimer::instance, nullptr);
  ASSERT_NE(SlimeCollection::instance, nullptr);
  ASSERT_TRUE(p.S().startupComplete);

  // Start-up built the grid: the player's slime first, then the whole catalogue, every icon read.
  EXPECT_EQ(p.C().slimeListElems.size(), 64u);
  EXPECT_EQ(p.C().slimeListElems[0].name, mine);
  EXPECT_EQ(p.C().slimeListElems[0].label, "Mine");
  EXPECT_EQ(p.C().lastBuild.iconsMissing, 0);
  EXPECT_EQ(p.C().categories.size(), 9u);
  ASSERT_TRUE(p.C().trainSlime);
  const SlimeUIElement sticky = p.Entry("sticky-blue");
  EXPECT_EQ(sticky.cost, 1000);
  EXPECT_EQ(sticky.DisplayState(p.S().credits), SlimeDisplayState::Locked);
  EXPECT_TRUE(p.Obj(sticky.LockedPanel)->activeSelf());
  EXPECT_EQ(p.Obj(p.S().CreditText)->getComponent<engine::ui::Text>()->text, "250");

  // Play: drag the finger up and down the slime for five and a half seconds, then lift.
  const float x = 540;
  p.Touch(engine::TouchPhase::Down, x, 700);
  for (int i = 1; i <= 220; ++i) {
    const float t = static_cast<float>(i % 40) / 40.f;
    p.Touch(engine::TouchPhase::Moved, x, 700 + 600 * (t < 0.5f ? 2 * t : 2 - 2 * t));
  }
  p.Touch(engine::TouchPhase::Up, x, 700);
  const int earned = p.S().credits;
  EXPECT_GE(earned - 250, 5 * Slimer::MOVEMENT_CREDIT + Slimer::FINGER_UP_CREDIT);
  EXPECT_EQ(p.Obj(p.S().CreditText)->getComponent<engine::ui::Text>()->text, FormatCredit(earned));
  EXPECT_EQ(engine::services().preferences().getInt("credits"), earned);

  // Two lifts 0.3 s apart pay once; a lift 0.6 s after that pays again. Movement credits may
  // come in between (the body still moves), in whole payments of 220.
  p.Idle(30);
  int before = p.S().credits;
  p.Tap(x, 900);
  p.Idle(10);
  p.Tap(x, 900);  // 12 frames = 0.3 s after the first lift
  EXPECT_EQ((p.S().credits - before) % Slimer::MOVEMENT_CREDIT, Slimer::FINGER_UP_CREDIT);
  before = p.S().credits;
  p.Idle(22);
  p.Tap(x, 900);
  EXPECT_EQ((p.S().credits - before) % Slimer::MOVEMENT_CREDIT, Slimer::FINGER_UP_CREDIT);
  const int credits = p.S().credits;
  ASSERT_GE(credits, 1000);

  // The selection grid opens (the play view's grid button) and offers the slime now affordable.
  ASSERT_TRUE(engine::callOperation(p.C(), "ShowSlimeSelection"));
  p.Frame();
  GameObject* select = p.Obj(p.S().SlimeSelectPanel);
  EXPECT_TRUE(select->activeInHierarchy());
  EXPECT_FALSE(p.S().isPlayMode());
  EXPECT_TRUE(p.Obj(sticky.AvailablePanel)->activeSelf());
  EXPECT_FALSE(p.Obj(sticky.LockedPanel)->activeSelf());

  // Its overlay opens the purchase panel; the buy button buys it.
  p.Click(p.Obj(sticky.AvailablePanel));
  GameObject* buyPanel = p.Obj(p.S().SlimeAvailablePanel);
  EXPECT_TRUE(buyPanel->activeSelf());
  p.Click(buyPanel->findDeep("BuyButton"));
  p.Frame();
  EXPECT_EQ(p.S().credits, credits - 1000);
  EXPECT_EQ(sticky.UsageValue(), 0);
  EXPECT_FALSE(buyPanel->activeSelf());
  EXPECT_EQ(p.eng.time().targetFrameRate(), 60);

  // Back on the grid the slime is bought and new; its own button plays it.
  ASSERT_TRUE(engine::callOperation(p.C(), "ShowSlimeSelection"));
  p.Frame();
  EXPECT_TRUE(p.Obj(sticky.NewPanel)->activeSelf());
  EXPECT_FALSE(p.Obj(sticky.AvailablePanel)->activeSelf());
  p.Click(p.Obj(sticky.ListButton));
  p.Frame();
  const SlimeData& blue = p.S().slimeData[2];  // the built-in the catalogue slime was saved from
  EXPECT_EQ(p.S().slimeName, "sticky-blue");
  EXPECT_EQ(p.S().defaultSlimeIndex, 2);
  EXPECT_FLOAT_EQ(p.S().velocityDecay, blue.velocityDecay);
  EXPECT_FLOAT_EQ(p.S().fingerRadius, blue.fingerRadius);
  EXPECT_FALSE(select->activeSelf());
  EXPECT_TRUE(p.S().isPlayMode());
  EXPECT_EQ(p.eng.time().targetFrameRate(), 30);
  EXPECT_EQ(sticky.UsageValue(), 1);
  // It plays: a drag still moves the body and earns.
  const int afterSwitch = p.S().credits;
  p.Touch(engine::TouchPhase::Down, x, 700);
  for (int i = 1; i <= 50; ++i) p.Touch(engine::TouchPhase::Moved, x, 700 + 10.f * i);
  p.Touch(engine::TouchPhase::Up, x, 1200);
  EXPECT_GT(p.S().credits, afterSwitch);

  // Returning to the selection screen runs it at 60 frames a second.
  ASSERT_TRUE(engine::callOperation(p.C(), "OnShowSlimeSelection"));
  EXPECT_EQ(p.eng.time().targetFrameRate(), 60);

  // Delete the player's slime: its delete button, then the confirmation.
  ASSERT_TRUE(engine::callOperation(p.C(), "ShowSlimeSelection"));
  p.Frame();
  const SlimeUIElement own0 = p.C().slimeListElems[0];
  ASSERT_EQ(own0.name, mine);
  p.Click(p.Obj(own0.DeleteButton));
  GameObject* del = p.Obj(p.S().SlimeDeletePanel);
  EXPECT_TRUE(del->activeSelf());
  p.Click(del->findDeep("YesButton"));
  p.Frame();
  EXPECT_FALSE(del->activeSelf());
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentFname(mine)));
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentIconFname(mine)));
  EXPECT_EQ(p.C().slimeListElems.size(), 63u);

  // What is stored: a second connection to the preferences file, and the analytics lines.
  auto stored = engine::Preferences::open(p.data / "prefs.sqlite");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.store->getInt("credits", -1), p.S().credits);
  EXPECT_EQ(stored.store->getInt("SlimePurchase-sticky-blue", -9), 1);
  EXPECT_EQ(stored.store->getString("slimeName"), "_default");
  std::ifstream in(p.data / "analytics.jsonl");
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "ChangeSlime");
  EXPECT_EQ(events[0]["fields"]["slime"], "sticky-blue");
  EXPECT_EQ(events[0]["fields"]["purchased"], 1);
  EXPECT_EQ(events[0]["fields"]["user"], 1);
  EXPECT_TRUE(events[0]["fields"].contains("FPS"));
  EXPECT_TRUE(events[0].contains("time"));
}

// The icon of the slime on screen: TxCamera drawn into 256 x 256, stored as a JPEG of quality 75.
TEST(PlayIntegration, SaveIconWritesA256JpegOfTheSlime) {
  auto platform = engine::createPlatform({.headless = true, .size = {540, 960}});
  if (!platform) GTEST_SKIP() << "no graphics context";
  Play p;
  engine::components::RenderSystem render;
  ASSERT_TRUE(render.init());
  p.eng.setHooks({.render = [&] { render.render(p.eng.scene(), {540, 960}); }});
  ASSERT_TRUE(p.eng.loadScene(std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/play.json").ok);
  game::SkipMenuStart(p.eng.scene(), p.context);
  p.Frame();
  const auto file = p.data / "Icons/probe.jpg";
  ASSERT_TRUE(p.C().SaveIcon(file));
  EXPECT_FALSE(p.Obj(p.S().TxCamera)->activeSelf());
  const engine::FileBytes bytes = engine::readFile(file);
  ASSERT_TRUE(bytes);
  auto img = engine::decodeJpeg(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.bytes.data()), bytes.bytes.size()));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 256);
  EXPECT_EQ(img->height, 256);
  // The slime fills the middle of the picture: its centre differs from the camera's background.
  const uint8_t* mid = img->at(128, 128);
  const uint8_t* corner = img->at(2, 2);
  EXPECT_GT(std::abs(mid[0] - corner[0]) + std::abs(mid[1] - corner[1]) + std::abs(mid[2] - corner[2]), 20);
  // Writing over an existing icon replaces it whole.
  ASSERT_TRUE(p.C().SaveIcon(file));
  EXPECT_EQ(engine::readFile(file).bytes.size(), bytes.bytes.size());
  p.eng.scene().clearAll();
  p.eng.setHooks({});
  render.shutdown();
}

}  // namespace
}  // namespace game
