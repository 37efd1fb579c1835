#include "game/sim/play_feedback.h"

#include <gtest/gtest.h>

#include "engine/services/preferences.h"

namespace game {
namespace {

TEST(PlayFeedback, MovementVolumeEasing) {
  // Rising closes 20 % of the gap a frame; falling keeps `decay` of it.
  EXPECT_FLOAT_EQ(EaseMoveVolume(0.f, 1.f, 0.8f), 0.2f);
  EXPECT_FLOAT_EQ(EaseMoveVolume(1.f, 0.f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseMoveVolume(1.f, 0.f, 1.5f), 1.f);  // the factor is clamped to 0..1
  // A released slime falls from 1 below 0.01 within 21 frames, not sooner than 20.
  float v = 1.f;
  int frames = 0;
  while (v >= 0.01f) {
    v = EaseMoveVolume(v, 0.f, 0.8f);
    ++frames;
  }
  EXPECT_EQ(frames, 21);
}

TEST(PlayFeedback, ShakeDetector) {
  struct Case { const char* what; Vec3 reading; bool shift; bool shake; } cases[] = {
      {"device at rest", {0, -1, 0}, false, false},
      {"small wobble", {0.5f, -1.2f, 0}, false, false},
      {"a jolt of more than 2 g", {2.5f, -1, 1.5f}, false, true},
      {"left Shift held", {0, -1, 0}, true, true},
  };
  for (const Case& c : cases) {
    Vec3 low{0, -1, 0};
    EXPECT_EQ(DetectShake(c.reading, low, 1.f / 60.f, 4.f, c.shift), c.shake) << c.what;
  }
  // The average moves a sixtieth of the way per reading.
  Vec3 low{0, 0, 0};
  DetectShake({6, 0, 0}, low, 1.f / 60.f, 4.f, false);
  EXPECT_FLOAT_EQ(low.x, 0.1f);
}

TEST(PlayFeedback, RoundedFpsAndBowlScale) {
  struct Case { float dt; int fps; } cases[] = {{1.f / 40, 30}, {1.f / 25, 20}, {1.f / 22, 20}, {1.f / 20, 15},
                                                {1.f / 10, 15}, {1.f / 9, 5}};
  for (const Case& c : cases) EXPECT_EQ(RoundedFPS(c.dt), c.fps) << 1.f / c.dt;
  const Vec3 s = BowlBlockersScale(1080, 1920);
  EXPECT_NEAR(s.x, 1.0009f, 1e-4f);
  EXPECT_NEAR(s.y, 1.0009f, 1e-4f);
  EXPECT_EQ(s.z, 1.f);
}

TEST(PlayFeedback, DemoTouchLifeCycle) {
  std::optional<engine::Touch> demo;
  // Press: a new touch, held, not held before, at the hint's point.
  auto t = StepDemoTouch(demo, true, {100, 200}, 0.025f);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->index, 99);
  EXPECT_TRUE(t->wentDown());
  EXPECT_EQ(t->previousPosition, (Vec2{100, 200}));
  // Still pressing: held before, aged, previous point follows.
  t = StepDemoTouch(demo, true, {110, 220}, 0.025f);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->held && t->heldBefore);
  EXPECT_FLOAT_EQ(t->age, 0.025f);
  EXPECT_EQ(t->previousPosition, (Vec2{100, 200}));
  EXPECT_EQ(t->position, (Vec2{110, 220}));
  // Lifted: one frame going up, then forgotten.
  t = StepDemoTouch(demo, false, {}, 0.025f);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->wentUp());
  EXPECT_FALSE(StepDemoTouch(demo, false, {}, 0.025f));
  EXPECT_FALSE(demo);
  // The next press makes a new touch.
  t = StepDemoTouch(demo, true, {5, 5}, 0.025f);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->wentDown());
  EXPECT_EQ(t->age, 0.f);
}

TEST(PlayFeedback, VersionKeysAtStartUp) {
  const std::string firstRun = FirstRunDateText();
  EXPECT_EQ(firstRun, "636607296000000000");
  struct Case {
    const char* what;
    bool hasSlimeName, hasVersion;
    float storedVersion;
    int grants;
  } cases[] = {
      {"first install", false, false, 0, 0},
      {"old install without a version key", true, false, 0, 1},
      {"current install", true, true, 2, 0},
      {"stored version below 2", false, true, 1.5f, 1},
  };
  for (const Case& c : cases) {
    auto prefs = engine::Preferences::inMemory();
    prefs->setInt("credits", 50);
    if (c.hasSlimeName) prefs->setString("slimeName", "Classic");
    if (c.hasVersion) prefs->setFloat("appVersion", c.storedVersion);
    int grants = 0, granted = 0;
    const int credits = ApplyVersionKeys(*prefs, [&](int n) { ++grants, granted += n; });
    EXPECT_EQ(credits, 50) << c.what;
    EXPECT_EQ(grants, c.grants) << c.what;
    if (c.grants) {
      EXPECT_EQ(granted, 1000000) << c.what;
    }
    EXPECT_EQ(prefs->getFloat("appVersion", 0), 2.f) << c.what;
    EXPECT_EQ(prefs->getString("FirstRunTime"), firstRun) << c.what;
    // The next start gives nothing more.
    grants = 0;
    ApplyVersionKeys(*prefs, [&](int) { ++grants; });
    EXPECT_EQ(grants, 0) << c.what;
  }
}

}  // namespace
}  // namespace game
