#include "engine/platform/web_services.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include <SDL.h>
#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/services/photo_source.h"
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

// ---- Answers the page gives later, by number -------------------------------------------

namespace {
std::map<int, std::function<void(std::string)>>& waiting() {
  static std::map<int, std::function<void(std::string)>> w;
  return w;
}

int expectAnswer(std::function<void(std::string)> answer) {
  static int next = 0;
  waiting().emplace(++next, std::move(answer));
  return next;
}
}  // namespace

}  // namespace engine::web

/// The page's answer to request `id` (a share's message, a picked photo's path).
extern "C" EMSCRIPTEN_KEEPALIVE void slimeWebAnswer(int id, const char* text) {
  auto& w = engine::web::waiting();
  auto it = w.find(id);
  if (it == w.end()) return;
  auto answer = std::move(it->second);
  w.erase(it);
  answer(text ? text : "");
}

namespace engine::web {

// ---- Share ------------------------------------------------------------------------------

void WebShareService::share(const std::filesystem::path& file, std::string_view target,
                            std::function<void(std::string message)> done) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    done("Cancel: " + file.filename().string() + " is missing");
    return;
  }
  log::infof("Share: {} through the browser (button {})", file.string(), target);
  const std::string path = file.string(), name = file.filename().string();
  const int id = expectAnswer([done = std::move(done)](std::string message) { done(std::move(message)); });
  EM_ASM({ Module.slimeShare(UTF8ToString($0), UTF8ToString($1), $2); }, path.c_str(), name.c_str(), id);
}

// ---- Photos -----------------------------------------------------------------------------

namespace {
std::deque<std::function<void()>>& photosDue() {
  static std::deque<std::function<void()>> due;
  return due;
}
}  // namespace

CameraPermission WebPhotoSource::takePicture(std::function<void(std::optional<std::filesystem::path>)> onDone,
                                             int maxSize) {
  (void)maxSize;  // the file is scaled when it is loaded
  const int id = expectAnswer([onDone = std::move(onDone)](std::string path) mutable {
    photosDue().push_back([onDone = std::move(onDone), path = std::move(path)] {
      if (path.empty()) onDone(std::nullopt);
      else onDone(std::filesystem::path(path));
    });
  });
  EM_ASM({ Module.slimePickPhoto('/tmp/photos', $0); }, id);
  return CameraPermission::Granted;
}

std::optional<PhotoImage> WebPhotoSource::loadImage(const std::filesystem::path& file, int maxSize) {
  return loadPhotoImage(file, maxSize, lastError_);
}

void WebPhotoSource::poll() {
  // Handlers may queue new ones; those wait for the next poll.
  std::deque<std::function<void()>> now = std::exchange(photosDue(), {});
  for (auto& f : now) f();
}

// ---- The on-screen keyboard -------------------------------------------------------------

void WebSoftKeyboard::show() {
  EM_ASM({ Module.slimeKeyboard(true); });
}

void WebSoftKeyboard::hide() {
  EM_ASM({ Module.slimeKeyboard(false); });
}

}  // namespace engine::web

/// Text typed on the page's keyboard, as SDL text events (a few bytes each, whole characters).
extern "C" EMSCRIPTEN_KEEPALIVE void slimeWebTyped(const char* text) {
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    size_t n = std::min(rest.size(), sizeof(SDL_TextInputEvent::text) - 1);
    while (n < rest.size() && n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;  // not mid-character
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, rest.data(), n);
    SDL_PushEvent(&e);
    rest.remove_prefix(n);
  }
}

/// A key pressed on the page's keyboard: 8 Backspace, 13 Return.
extern "C" EMSCRIPTEN_KEEPALIVE void slimeWebKey(int key) {
  const SDL_Scancode code = key == 8 ? SDL_SCANCODE_BACKSPACE : key == 13 ? SDL_SCANCODE_RETURN : SDL_SCANCODE_UNKNOWN;
  if (code == SDL_SCANCODE_UNKNOWN) return;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
  }
}

namespace engine::web {

void installServices() {
  services().setSoftKeyboard(std::make_unique<WebSoftKeyboard>());
  services().setVibrator(std::make_unique<WebVibrator>());
  services().setBrowser(std::make_unique<TabWebBrowser>());
  services().setShare(std::make_unique<WebShareService>());
  services().setPhotos(std::make_unique<WebPhotoSource>());
  services().setLauncher(nullptr);  // the page has no desktop to hand files to
}

}  // namespace engine::web
