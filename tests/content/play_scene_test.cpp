// The play scene file as the program loads it, with the slime controller: start-up finds every
// object it looks for and leaves each in its start state; touches on the slime pass the interface,
// touches on a control do not; a scene without one of the objects fails start-up naming it.
#include <algorithm>
#include <cmath>
#include <vector>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_pager.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

namespace {

using engine::GameObject;
using engine::ObjectId;
using game::Slimer;

constexpr engine::PixelSize kScreen{1080, 1920};

struct PlayScene : support::PlayScene {
  PlayScene() : support::PlayScene({.definitions = false}) {}
  float maxDepth() {
    std::span<const Vec3> p = S().newPos();
    float m = -1e9f;
    for (Vec3 v : p) m = std::max(m, v.z);
    return m;
  }
};

// The selection controls all call one collection component, the one on the slime object.
TEST(PlayScene, TheSlimeObjectCarriesTheOnlyCollection) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  for (int i = 0; i < 3; ++i) p.Frame();
  std::vector<GameObject*> owners;
  for (GameObject* root : p.eng.scene().roots())
    root->visit([&](GameObject& o) {
      if (o.getComponent<game::SlimeCollection>()) owners.push_back(&o);
      return true;
    });
  ASSERT_EQ(owners.size(), 1u);
  EXPECT_EQ(owners[0], p.Find("Slime"));
  EXPECT_EQ(game::SlimeCollection::instance, owners[0]->getComponent<game::SlimeCollection>());
}

TEST(PlayScene, StartUpFindsEveryObjectAndLeavesItInItsStartState) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  ASSERT_NE(Slimer::instance, nullptr);
  Slimer& s = p.S();
  EXPECT_TRUE(s.startupComplete);
  EXPECT_EQ(s.currentSlime, 0) << "a first start shows the first built-in slime";
  enum Start { Any, Shown, Hidden };
  struct Row {
    ObjectId Slimer::*field;
    const char* name;
    Start start;
  };
  const Row rows[] = {
      {&Slimer::MainCamera, "MainCamera", Any},
      {&Slimer::TxCamera, "TxCamera", Hidden},
      {&Slimer::RecCamera, "RecCamera", Hidden},
      {&Slimer::canvas, "Canvas", Any},
      {&Slimer::RecordCutoutCanvas, "RecordCutoutCanvas", Any},
      {&Slimer::RecordFrames, "RecordFrames", Any},
      {&Slimer::Menu, "Menu", Hidden},  // shown, then hidden again while the demo flag is set
      {&Slimer::ScreenCap, "ScreenCap", Any},
      {&Slimer::RecordFinger, "RecordFinger", Any},
      {&Slimer::RecordFingerPoke, "RecordFingerPoke", Any},
      {&Slimer::RecordBorderTR, "RecordBorderTR", Any},
      {&Slimer::RecordBorderBL, "RecordBorderBL", Any},
      {&Slimer::ListButton, "ListButton", Any},
      {&Slimer::ListPhoto, "ListPhoto", Any},
      {&Slimer::CreateButton, "CreateButton", Any},
      {&Slimer::SelectionRow, "SelectionRow", Any},
      {&Slimer::SelectionHeader, "SelectionHeader", Any},
      {&Slimer::SlimeGrid, "SlimeGrid", Any},
      {&Slimer::PhotoGrid, "PhotoGrid", Any},
      {&Slimer::ProgressBar, "ProgressBar", Any},
      {&Slimer::SharePanel, "SharePanel", Hidden},
      {&Slimer::CreatePanel, "CreatePanel", Hidden},
      {&Slimer::CreateLabelPanel, "CreateLabelPanel", Any},
      {&Slimer::GreenScreenOnboardPanel, "GreenScreenOnboardPanel", Hidden},
      {&Slimer::ShareOnboardPanel, "ShareOnboardPanel", Hidden},
      {&Slimer::CreateStirExamplePanel, "CreateStirExamplePanel", Any},
      {&Slimer::RecButtonAnim, "RecButton", Any},
      {&Slimer::StirSlider, "StirSlider", Any},
      {&Slimer::Bowl, "Bowl", Hidden},
      {&Slimer::BowlBlockers, "BowlBlockers", Any},
      {&Slimer::SlimeLockedPanel, "SlimeLockedPanel", Hidden},
      {&Slimer::SlimeAvailablePanel, "SlimeAvailablePanel", Hidden},
      {&Slimer::SlimeDeletePanel, "SlimeDeletePanel", Hidden},
      {&Slimer::TrainSelectSlimePanel, "TrainSelectSlimePanel", Hidden},
      {&Slimer::SlimeAvailBadge, "SlimeAvailBadge", Hidden},
      {&Slimer::SlimeAvailableCountText, "SlimeAvailableCountText", Any},
      {&Slimer::RatePanel, "RatePanel", Hidden},
      {&Slimer::ShareImage, "ShareImage", Any},
      {&Slimer::SlimeSelectPanel, "SlimeSelectPanel", Hidden},
      {&Slimer::WaitPanel, "WaitPanel", Hidden},
      {&Slimer::OnboardPanel, "OnboardPanel", Hidden},
      {&Slimer::DemoFinger, "DemoFinger", Any},
      {&Slimer::SavePanel, "SavePanel", Hidden},
      {&Slimer::CreditText, "CreditText", Any},
      {&Slimer::PlayPanel, "RecPanel", Any},
      {&Slimer::InfoPanel, "InfoPanel", Shown},
      {&Slimer::InfoPanelAnim, "InfoPanel", Any},
      {&Slimer::PointLight, "PointLight", Hidden},
      {&Slimer::DirectionalLight, "DirectionalLight", Shown},
      {&Slimer::SlimeQuitPanel, "SlimeQuitPanel", Hidden},
      {&Slimer::Loading, "Loading", Hidden},  // set by the scene: the canvas's loading cover
  };
  for (const Row& r : rows) {
    GameObject* o = p.eng.scene().resolve(s.*r.field);
    ASSERT_NE(o, nullptr) << r.name;
    EXPECT_EQ(o->name(), r.name);
    if (r.start != Any) {
      EXPECT_EQ(o->activeSelf(), r.start == Shown) << r.name;
    }
  }
  // The animators the controller drives, and the play view really on screen.
  EXPECT_NE(p.Find("InfoPanel")->getComponent<engine::ui::Animator>(), nullptr);
  EXPECT_NE(p.Find("RecButton")->getComponent<engine::ui::Animator>(), nullptr);
  EXPECT_TRUE(p.Find("CreditText")->activeInHierarchy());
  EXPECT_TRUE(p.Find("RecButton")->activeInHierarchy());
  EXPECT_TRUE(s.isPlayMode());

  // The grid was built from the canvas's templates: the player's header, the create button, then
  // the catalogue's headers and entries.
  GameObject* grid = p.Find("SlimeGrid");
  ASSERT_GE(grid->children().size(), 3u);
  EXPECT_EQ(grid->children()[0]->getComponentInChildren<engine::ui::Text>(true)->text, "My Slimes");
  EXPECT_NE(grid->children()[1]->findDeep("Label"), nullptr);
  EXPECT_TRUE(std::any_of(grid->children().begin(), grid->children().end(),
                          [](GameObject* c) { return c->findDeep("LockedPanel") != nullptr; }));
}

// A drag in the middle of the screen dents the slime; the same drag starting on the record button
// belongs to the interface and leaves the slime as an untouched one (same seed, same frames).
TEST(PlayScene, TouchesReachTheSlimeExceptOnControls) {
  auto run = [](bool touch, bool onButton) {
    PlayScene p;
    if (!p.Load()) return std::vector<Vec3>{};
    p.Frame();
    if (!Slimer::instance) return std::vector<Vec3>{};
    Vec2 from{540, 960};
    if (onButton) from = p.Find("RecButton")->getComponent<engine::ui::RectTransform>()->screenRect().center();
    for (int i = 0; i <= 6; ++i) {
      std::vector<engine::TouchEvent> t;
      if (touch) t.push_back({0, i == 0 ? engine::TouchPhase::Down : engine::TouchPhase::Moved, {from.x + 20.f * i, from.y + 10.f * i}});
      p.FrameWith(t);
    }
    std::span<const Vec3> pos = p.S().newPos();
    return std::vector<Vec3>(pos.begin(), pos.end());
  };
  const std::vector<Vec3> idle = run(false, false);
  const std::vector<Vec3> onButton = run(true, true);
  const std::vector<Vec3> onSlime = run(true, false);
  ASSERT_FALSE(idle.empty());
  ASSERT_EQ(idle.size(), onSlime.size());
  ASSERT_EQ(idle.size(), onButton.size());
  float button = 0, slime = 0;
  for (size_t i = 0; i < idle.size(); ++i) {
    button = std::max(button, std::abs(onButton[i].z - idle[i].z));
    slime = std::max(slime, std::abs(onSlime[i].z - idle[i].z));
  }
  EXPECT_EQ(button, 0.f) << "a touch that starts on a control is the interface's";
  EXPECT_GT(slime, 0.1f) << "a touch on the slime dents it";
}

// The hint's animation presses through the frame step's demo touch: its finger's screen point
// lands on the slime and the body dents under it.
TEST(PlayScene, TheHintAnimationDentsTheSlime) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  ASSERT_NE(Slimer::instance, nullptr);
  Slimer& s = p.S();
  GameObject* onboard = p.Find("OnboardPanel");
  onboard->setActive(true);
  onboard->getComponent<engine::ui::Animator>()->Play("FingerSwipe");
  const float rest = p.maxDepth();
  float deepest = rest;
  bool touched = false;
  for (int i = 0; i < 60; ++i) {
    p.Frame();
    if (s.demoFinger) {
      touched = true;
      EXPECT_EQ(s.demoFinger->index, 99);
      const Vec2 at = s.demoFinger->position;
      EXPECT_TRUE(at.x > 0 && at.x < kScreen.width && at.y > 0 && at.y < kScreen.height) << at.x << "," << at.y;
    }
    deepest = std::max(deepest, p.maxDepth());
  }
  EXPECT_TRUE(touched);
  EXPECT_GT(deepest, rest + 0.1f) << "the hint's press dents the slime";
}

// Each object start-up looks for, missing from the scene: start-up fails and the log names it.
TEST(PlayScene, AMissingObjectFailsStartUpNamingIt) {
  for (const char* name : {"TxCamera", "CreditText", "RecordBorderBL", "SlimeQuitPanel"}) {
    PlayScene p;
    ASSERT_TRUE(p.Load());
    GameObject* o = p.Find(name);
    ASSERT_NE(o, nullptr) << name;
    p.eng.scene().destroyImmediate(o);
    engine::log::Capture capture;
    p.Frame();
    ASSERT_NE(Slimer::instance, nullptr);
    EXPECT_FALSE(p.S().startupComplete) << name;
    EXPECT_EQ(p.eng.quitRequested(), 2) << name;
    EXPECT_TRUE(capture.contains(engine::log::Level::Error, std::string("\"") + name + "\"")) << name;
  }
}

}  // namespace
