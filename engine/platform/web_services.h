#pragma once
// The browser's platform services (the WebAssembly build only): vibration through
// navigator.vibrate, links in a new tab, sharing through the Web Share API (else a download),
// photos from a file input that offers the camera.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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

/// Shares a file through the Web Share API (the phone's share sheet) under its own name
/// ("share.gif"); where the browser cannot share files, or the share is refused, the file is
/// downloaded instead. `done` runs once, between frames: "Shared: web", "Saved <name>:
/// savetodevice" for a download, "Cancel: ..." when the player closed the sheet.
class WebShareService final : public ShareService {
 public:
  void share(const std::filesystem::path& file, std::string_view target,
             std::function<void(std::string message)> done) override;
};

/// Photos from the phone's camera or gallery: a file input that accepts images and offers the
/// camera. The picked file is copied into the data folder's temporary folder; handlers run from
/// poll(). Pictures decode as on the desktop (PNG or JPEG, upright, scaled).
class WebPhotoSource final : public PhotoSource {
 public:
  CameraPermission takePicture(std::function<void(std::optional<std::filesystem::path>)> onDone,
                               int maxSize) override;
  std::optional<PhotoImage> loadImage(const std::filesystem::path& file, int maxSize) override;
  std::string lastError() const override { return lastError_; }
  void poll() override;

 private:
  std::string lastError_;
};

/// The phone's keyboard for the text fields: a hidden text input of the page is focused while a
/// field is edited; what is typed there reaches the program as SDL text and key events.
class WebSoftKeyboard final : public SoftKeyboard {
 public:
  void show() override;
  void hide() override;
};

/// Installs the browser's services in place of the desktop's.
void installServices();

}  // namespace engine::web
