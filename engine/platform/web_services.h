#pragma once
// The browser's platform services (the WebAssembly build only): vibration through
// navigator.vibrate, links in a new tab, sharing through the Web Share API (else a download),
// photos from a file input that offers the camera.
#include "engine/services/services.h"

namespace engine::web {

/// navigator.vibrate where the browser has it.
class WebVibrator final : public Vibrator {
 public:
  void vibrate(std::int64_t milliseconds) override;
  /// The pattern as off/on durations (the browser's starts with "on": a leading pause is kept
  /// as a zero pulse); a repeat is not looped (logged).
  void vibrate(const std::vector<std::int64_t>& pattern, int repeat) override;
  void cancel() override;
  bool hasVibrator() const override;
};

/// Opens http and https addresses in a new tab, with no way back to this page (noopener).
class TabWebBrowser final : public WebBrowser {
 public:
  bool openUrl(std::string_view url) override;
};

/// Installs the browser's services in place of the desktop's.
void installServices();

}  // namespace engine::web
