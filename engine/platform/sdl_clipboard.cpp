/*
 * Puts text on the clipboard through SDL, which needs a null-terminated copy of the view.
 */
#include "engine/platform/sdl_clipboard.h"

#include <string>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool SdlClipboard::setText(std::string_view text) {
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    log::warningf("Clipboard: {}", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
