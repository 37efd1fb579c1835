#pragma once
// The desktop vibrator: logs each request and, where SDL finds a haptic device that can rumble,
// rumbles it.
#include <cstdint>
#include <vector>

#include "engine/services/services.h"

struct _SDL_Haptic;

namespace engine {

/// Vibration through SDL's haptic subsystem; without a rumble-capable device it only logs.
class SdlVibrator final : public Vibrator {
 public:
  /// Starts SDL's haptic subsystem and opens the first device that can rumble, if any.
  SdlVibrator();
  ~SdlVibrator() override;
  SdlVibrator(const SdlVibrator&) = delete;
  SdlVibrator& operator=(const SdlVibrator&) = delete;

  void vibrate(std::int64_t milliseconds) override;
  /// Rumbles once for the pattern's total on-time (a desktop pad has no timed patterns); repeat is logged
  /// only.
  void vibrate(const std::vector<std::int64_t>& pattern, int repeat) override;
  void cancel() override;
  /// True, as on the device wrapper, so the toy's calls reach the log even without a device.
  bool hasVibrator() const override { return true; }
  /// Whether a device that can rumble was opened.
  bool hasDevice() const { return haptic_ != nullptr; }

 private:
  void rumble(std::int64_t milliseconds);

  _SDL_Haptic* haptic_ = nullptr;
  bool started_ = false;
};

}  // namespace engine
