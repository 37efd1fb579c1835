#include "engine/platform/web_services.h"

#include <string>

#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/platform/sdl_browser.h"

namespace engine::web {

namespace {
// Durations the browser is handed: whole milliseconds, none negative, at most ten seconds each.
int clampedMs(std::int64_t ms) { return static_cast<int>(ms < 0 ? 0 : ms > 10000 ? 10000 : ms); }
}  // namespace

bool WebVibrator::hasVibrator() const {
  return EM_ASM_INT({ return typeof navigator.vibrate === 'function' ? 1 : 0; }) != 0;
}

void WebVibrator::vibrate(std::int64_t milliseconds) {
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, clampedMs(milliseconds));
}

void WebVibrator::vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  if (repeat >= 0) log::infof("Vibrator: the browser plays the pattern once (repeat from {} ignored)", repeat);
  // The pattern starts with a pause; the browser's starts with a pulse.
  std::vector<int> onOff{0};
  for (std::int64_t ms : pattern) onOff.push_back(clampedMs(ms));
  EM_ASM({ if (navigator.vibrate) navigator.vibrate(Array.from(HEAP32.subarray($0 >> 2, ($0 >> 2) + $1))); },
         onOff.data(), static_cast<int>(onOff.size()));
}

void WebVibrator::cancel() {
  EM_ASM({ if (navigator.vibrate) navigator.vibrate(0); });
}

bool TabWebBrowser::openUrl(std::string_view url) {
  if (!SdlWebBrowser::isWebAddress(url)) {
    log::warningf("Not a web address, not opened: {}", url);
    return false;
  }
  log::infof("Opening {}", url);
  const std::string address(url);
  const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; },
                                address.c_str());
  // With noopener the browser answers null even when the tab opened.
  (void)opened;
  return true;
}

void installServices() {
  services().setVibrator(std::make_unique<WebVibrator>());
  services().setBrowser(std::make_unique<TabWebBrowser>());
  services().setLauncher(nullptr);  // the page has no desktop to hand files to
}

}  // namespace engine::web
