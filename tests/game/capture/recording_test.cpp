// The recording ring through the real play scene, driven by touches through the interface: a tap,
// a minute's hold, a finger that started on a button; and the bookkeeping of share results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

namespace {

using engine::TouchEvent;
using engine::TouchPhase;
using game::Slimer;

constexpr Vec2 kOnSlime{540, 1100};   // screen pixels over the body
constexpr Vec2 kOnRecButton{540, 205};  // the record button
constexpr double kFrame = 0.025;        // seconds

/// The play scene past its first capture interval, so the first touch is seen at once.
struct PlayScene {
  support::PlayScene scene{{.load = true}};
  engine::Engine& eng = scene.eng;
  PlayScene() {
    for (int i = 0; i < 10; ++i) frame();
  }
  void frame(std::vector<TouchEvent> touches = {}) { scene.FrameWith(std::move(touches)); }
  Slimer& slimer() { return scene.S(); }
  bool recordEnabled() {
    auto* anim = scene.Find("RecButton")->getComponent<engine::ui::Animator>();
    return anim && anim->GetBool("Enabled");
  }
};

/// What a run of frames recorded.
struct Trace {
  int captures = 0;              // frames taken into the ring
  int enabledAtCheck = -1;       // burst check at which the record button was enabled
  double disabledAfter = -1;     // seconds from the start at which it went idle again
  std::vector<double> captureTimes;
};

/// Runs `frames` frames; touches(i) gives frame i's touch changes.
Trace Record(PlayScene& p, int frames, const std::function<std::vector<TouchEvent>(int)>& touches) {
  Trace t;
  Slimer& s = p.slimer();
  const double start = p.eng.time().gameTime();
  bool wasEnabled = false;
  for (int i = 0; i < frames; ++i) {
    const float before = s.lastframeCaptureTime;
    p.frame(touches(i));
    if (s.lastframeCaptureTime != before) {
      ++t.captures;
      t.captureTimes.push_back(p.eng.time().gameTime() - start);
    }
    const bool enabled = p.recordEnabled();
    if (enabled && !wasEnabled && t.enabledAtCheck < 0) t.enabledAtCheck = s.framesCaptured;
    if (!enabled && wasEnabled && t.disabledAfter < 0) t.disabledAfter = p.eng.time().gameTime() - start;
    wasEnabled = enabled;
  }
  return t;
}

std::vector<TouchEvent> Down(Vec2 at) { return {{.index = 0, .phase = TouchPhase::Down, .position = at}}; }
std::vector<TouchEvent> Up() { return {{.index = 0, .phase = TouchPhase::Up}}; }

TEST(Recording, ATapCapturesTwentyTwoFramesAndEnablesTheButtonAtTheTwentieth) {
  PlayScene p;
  // Down and up on the first frames, then ten quiet seconds.
  const Trace t = Record(p, 400, [](int i) { return i == 0 ? Down(kOnSlime) : i == 2 ? Up() : std::vector<TouchEvent>{}; });
  EXPECT_EQ(t.captures, 22);
  EXPECT_EQ(p.slimer().captureFrames.size(), 20u);
  EXPECT_EQ(t.enabledAtCheck, 20);
  for (size_t i = 1; i < t.captureTimes.size(); ++i) EXPECT_NEAR(t.captureTimes[i] - t.captureTimes[i - 1], 0.2, 0.03);
  // Idle 5 s after the 19th check (3.6 s after the first).
  EXPECT_NEAR(t.disabledAfter, t.captureTimes[0] + 3.6 + 5.0, 0.1);
  EXPECT_EQ(p.slimer().framesCaptured, 0);
}

TEST(Recording, AMinuteHoldKeepsTheLastFourSeconds) {
  PlayScene p;
  // The finger creeps right one pixel a frame, so each frame's position tells its time.
  constexpr int kFrames = 60 * 40;
  Slimer& s = p.slimer();
  const Trace t = Record(p, kFrames, [](int i) {
    if (i == 0) return Down(kOnSlime);
    return std::vector<TouchEvent>{{.index = 0, .phase = TouchPhase::Moved, .position = {kOnSlime.x - 600 + i * 0.5f, kOnSlime.y}}};
  });
  EXPECT_NEAR(t.captures, 300, 2);
  ASSERT_EQ(s.captureFrames.size(), 20u);
  EXPECT_TRUE(p.recordEnabled());
  // The oldest frame shows the finger where it was 3.8 s (19 intervals) before the newest.
  auto* cam = p.eng.scene().find("MainCamera")->getComponent<engine::components::Camera>();
  ASSERT_EQ(s.captureFrames.front().fingers.size(), 1u);
  ASSERT_EQ(s.captureFrames.back().fingers.size(), 1u);
  const float oldest = cam->worldToScreenPoint(s.captureFrames.front().fingers[0]).x;
  const float newest = cam->worldToScreenPoint(s.captureFrames.back().fingers[0]).x;
  EXPECT_NEAR((newest - oldest) / 0.5f * kFrame, 3.8, 0.05);
}

TEST(Recording, AFingerThatStartedOnAButtonIsNeitherActivityNorRecorded) {
  PlayScene p;
  const Trace t = Record(p, 120, [](int i) { return i == 0 ? Down(kOnRecButton) : std::vector<TouchEvent>{}; });
  EXPECT_EQ(t.captures, 0);
  EXPECT_TRUE(p.slimer().captureFrames.empty());
  EXPECT_EQ(p.slimer().framesCaptured, 0);
  EXPECT_FALSE(p.recordEnabled());
}

class RecordingAnalytics final : public engine::AnalyticsSink {
 public:
  std::vector<std::pair<std::string, engine::AnalyticsFields>>* events;
  engine::AnalyticsResult send(std::string_view name, const engine::AnalyticsFields& fields) override {
    events->emplace_back(std::string(name), fields);
    return engine::AnalyticsResult::Success;
  }
};

TEST(Recording, ShareMessagesCountAndReportAsTheirTargetSays) {
  PlayScene p;
  Slimer& s = p.slimer();
  std::vector<std::pair<std::string, engine::AnalyticsFields>> events;
  auto sink = std::make_unique<RecordingAnalytics>();
  sink->events = &events;
  engine::services().setAnalytics(std::move(sink));
  s.slimeName = "Galaxy";
  s.lastShareButtonClicked = "SaveToDevice";
  struct Case {
    const char* message;
    int shareCount, shareExCount;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"Cancel: the share panel was closed", 0, 0, {}},
      {"Saved /x/Slime.gif SaveToCameraRoll", 1, 0, {"Share"}},
      {"Saved /x/Slime.gif savetodevice", 2, 0, {"Share"}},
      {"WhatsApp", 3, 1, {"Share", "shareEx"}},
      {"Cancel:", 3, 1, {}},
  };
  engine::Preferences& prefs = engine::services().preferences();
  for (const Case& c : cases) {
    events.clear();
    s.RecordShareHandler(c.message);
    EXPECT_EQ(prefs.getInt("ShareCount", 0), c.shareCount) << c.message;
    EXPECT_EQ(prefs.getInt("ShareExCount", 0), c.shareExCount) << c.message;
    ASSERT_EQ(events.size(), c.events.size()) << c.message;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].first, c.events[i]);
      const engine::AnalyticsFields& f = events[i].second;
      EXPECT_EQ(std::get<std::string>(f.at("slime")), "Galaxy");
      EXPECT_EQ(std::get<std::string>(f.at("ShareButtonType")), "SaveToDevice");
      EXPECT_EQ(std::get<std::string>(f.at("shareTarget")), c.message);
      EXPECT_EQ(std::get<int32_t>(f.at("shareCount")), c.shareCount);
      EXPECT_EQ(std::get<int32_t>(f.at("shareExCount")), c.shareExCount);
    }
  }
}

}  // namespace
