/*
 * Turns one frame's readings, or the stored preferences, into a value the caller acts on. Nothing
 * is kept here between calls: the running average, the demo touch and the preference store come in
 * by reference and are changed in place, so the caller must hold on to them from frame to frame.
 */
#include "game/sim/play_feedback.h"

#include <algorithm>

#include "engine/services/preferences.h"
#include "game/util/game_utils.h"

namespace game {

float EaseMoveVolume(float volume, float target, float decay) {
  // The weight is the share of the old gap that remains. Rising from 0 to a target of 0.4 leaves
  // 0.8 of it, so one frame gives 0.08.
  const float c = volume < target ? 0.8f : decay;
  return target + std::clamp(c, 0.f, 1.f) * (volume - target);
}

bool DetectShake(Vec3 reading, Vec3& lowPassValue, float filterFactor, float thresholdSquared,
                 bool leftShiftHeld) {
  // The average moves before the difference is taken, so a jump of 1 with a factor of 0.25 counts
  // as 0.75.
  lowPassValue += (reading - lowPassValue) * std::clamp(filterFactor, 0.f, 1.f);
  const Vec3 d = reading - lowPassValue;
  return d.sqrMagnitude() >= thresholdSquared || leftShiftHeld;
}

int RoundedFPS(float avgFrameDuration) {
  // Rates from 10 to 20 inclusive fall through to 15; 0.025 s is 40 a second and gives 30.
  const float r = 1.f / avgFrameDuration;
  if (r > 25.f) return 30;
  if (r > 20.f) return 20;
  if (r < 10.f) return 5;
  return 15;
}

Vec3 BowlBlockersScale(int width, int height) {
  if (width <= 0 || height <= 0) return {1, 1, 1};
  const float s = 0.563f / (static_cast<float>(width) / static_cast<float>(height));
  return {s, s, 1};
}

std::optional<engine::Touch> StepDemoTouch(std::optional<engine::Touch>& demo, bool pressing,
                                           Vec2 screenPoint, float unscaledDt) {
  if (pressing) {
    if (!demo) {
      engine::Touch t;
      t.index = 99;
      t.held = true;
      t.heldBefore = false;
      t.startPosition = screenPoint;
      t.previousPosition = screenPoint;
      demo = t;
    } else {
      demo->heldBefore = true;
      demo->held = true;
      demo->age += unscaledDt;
      // The old position must be saved before the new point overwrites it below, or the drag would
      // have no length.
      demo->previousPosition = demo->position;
    }
    demo->position = screenPoint;
    return demo;
  }
  if (demo && demo->held) {
    // The lifted touch is given out once with held false, so the release is seen; the next call
    // clears it.
    demo->heldBefore = true;
    demo->held = false;
    return demo;
  }
  demo.reset();
  return std::nullopt;
}

std::string FirstRunDateText() {
  return GameUtils::DateToStr(DateTime::FromCivil(2018, 5, 1));
}

int ApplyVersionKeys(engine::Preferences& prefs, const std::function<void(int)>& grantCredits) {
  // Read before the grant, so the returned balance does not include it.
  const int credits = prefs.getInt("credits", 0);
  // A store with a slime name but no version is marked 1.4, which makes the test below grant the
  // credits; a store with neither defaults to 2 and gets none.
  if (!prefs.hasKey("appVersion") && prefs.hasKey("slimeName")) {
    prefs.setFloat("appVersion", 1.4f);
    prefs.setString("FirstRunTime", FirstRunDateText());
  }
  if (prefs.getString("FirstRunTime", "").empty()) prefs.setString("FirstRunTime", FirstRunDateText());
  if (prefs.getFloat("appVersion", 2.f) < 2.f && grantCredits) grantCredits(1000000);
  prefs.setFloat("appVersion", 2.f);
  prefs.save();
  return credits;
}

}  // namespace game
