#pragma once
// Small rules of the slime's play feedback and start-up, kept free of the scene so they can be
// tested alone: the movement sound's easing, the shake detector, the frame-rate bucket, the
// bowl blockers' scale, the onboarding hint's synthetic touch and the version keys.
#include <functional>
#include <optional>
#include <string>

#include "common/math.h"
#include "engine/input/touch.h"

namespace engine {
class Preferences;
}

namespace game {

/// The movement sound's volume after one frame: t + clamp01(c) (v - t), c = 0.8 while rising,
/// `decay` (movementSoundDecayDuration) while falling.
float EaseMoveVolume(float volume, float target, float decay);

/// One reading of the shake detector: moves `lowPassValue` toward `reading` by
/// clamp01(`filterFactor`) and gives true when the reading departs from that average by
/// sqrt(`thresholdSquared`) g or more, or when left Shift is held.
bool DetectShake(Vec3 reading, Vec3& lowPassValue, float filterFactor, float thresholdSquared,
                 bool leftShiftHeld);

/// Frame-rate bucket of an average frame duration: 30, 20, 15 or 5.
int RoundedFPS(float avgFrameDuration);

/// Scale of the bowl blockers for a screen in pixels: (s, s, 1), s = 0.563 / (width / height).
Vec3 BowlBlockersScale(int width, int height);

/// The onboarding hint's synthetic touch (index 99) for one frame. `pressing`: the hint is shown
/// and its finger presses; `screenPoint` is where it presses; `unscaledDt` ages a held touch.
/// Updates `demo` (none once it has been lifted for a frame) and gives the touch to append.
std::optional<engine::Touch> StepDemoTouch(std::optional<engine::Touch>& demo, bool pressing,
                                           Vec2 screenPoint, float unscaledDt);

/// The fixed first-run date text: 2018-05-01 00:00 (unspecified kind) in its serial form.
std::string FirstRunDateText();

/// The start-up version rules on the preference store: gives the stored credit balance; calls
/// `grantCredits` with 1,000,000 when the stored app version is below 2, and leaves "appVersion"
/// at 2 and "FirstRunTime" set.
int ApplyVersionKeys(engine::Preferences& prefs, const std::function<void(int)>& grantCredits);

}  // namespace game
