/*
 * Turns vibration requests into a single SDL rumble at one fixed strength. The constructor settles
 * which device is used for the object's lifetime; both vibrate overloads log the request and then
 * go through rumble(), which does nothing when no device was opened.
 */
#include "engine/platform/sdl_vibrator.h"

#include <SDL.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr float kStrength = 0.75f;           // rumble strength, 0..1
constexpr std::int64_t kLongestMs = 10'000;  // longest single rumble asked of SDL, ms
}  // namespace

SdlVibrator::SdlVibrator() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    log::infof("Vibrator: no haptic support ({}); vibration is logged only", SDL_GetError());
    return;
  }
  started_ = true;
  const int count = SDL_NumHaptics();
  // Stops at the first device that passes both rumble checks; rejected ones are closed at once, so
  // a non-null haptic_ is ready to play.
  for (int i = 0; i < count && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      log::infof("Vibrator: rumbling \"{}\"", SDL_HapticName(i) ? SDL_HapticName(i) : "haptic device");
    } else {
      SDL_HapticClose(h);
    }
  }
  if (!haptic_) log::info("Vibrator: no haptic device that can rumble; vibration is logged only");
}

SdlVibrator::~SdlVibrator() {
  if (haptic_) {
    SDL_HapticRumbleStop(haptic_);
    SDL_HapticClose(haptic_);
  }
  // Tested apart from haptic_, because the subsystem can be running with no usable device. It
  // quits only after the device is closed.
  if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlVibrator::rumble(std::int64_t milliseconds) {
  if (!haptic_ || milliseconds <= 0) return;
  const auto ms = static_cast<Uint32>(std::min(milliseconds, kLongestMs));
  if (SDL_HapticRumblePlay(haptic_, kStrength, ms) != 0)
    log::warningf("Vibrator: rumble failed ({})", SDL_GetError());
}

void SdlVibrator::vibrate(std::int64_t milliseconds) {
  log::infof("vibrate {} ms", milliseconds);
  rumble(milliseconds);
}

void SdlVibrator::vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  log::infof("vibrate pattern [{}] repeat {}", fmt::join(pattern, ", "), repeat);
  std::int64_t on = 0;  // odd entries are the on-durations
  // {100, 200, 50, 300} gives 200 + 300 = 500 ms. Negative entries count as zero, and a pattern
  // without on-entries gives 0, which rumble() drops.
  for (size_t i = 1; i < pattern.size(); i += 2) on += std::max<std::int64_t>(0, pattern[i]);
  rumble(on);
}

void SdlVibrator::cancel() {
  log::info("vibrate cancel");
  if (haptic_) SDL_HapticRumbleStop(haptic_);
}

}  // namespace engine
