/*
 * Hands http and https addresses to the system's browser through SDL and refuses, with a warning,
 * whatever fails the check.
 */
#include "engine/platform/sdl_browser.h"

#include <algorithm>
#include <string>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool SdlWebBrowser::isWebAddress(std::string_view url) {
  const bool scheme = url.starts_with("https://") || url.starts_with("http://");
  // Taken as unsigned char because UTF-8 bytes from 0x80 up would be negative as signed char and
  // count as control characters.
  return scheme && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool SdlWebBrowser::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    log::warningf("Not a web address, not opened: {}", url);
    return false;
  }
  log::infof("Opening {}", url);
  if (SDL_OpenURL(std::string(url).c_str()) != 0) {
    log::warningf("The browser could not be started: {}", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
