// The toy in a web page: the player's data folder on the browser's IndexedDB, then the same
// program as on the desktop, one frame per animation frame of the browser.
#include <cstdlib>
#include <memory>
#include <string>

#include <emscripten.h>

#include "app/options.h"
#include "app/run.h"
#include "engine/platform/web_services.h"
#include "engine/services/services.h"

namespace {

// Where the page's file package puts the read-only content and the fonts.
constexpr const char* kContentDir = "/content";
constexpr const char* kFontDir = "/fonts";
// The player's data folder: on IndexedDB, kept across visits.
constexpr const char* kDataDir = "/data";

std::unique_ptr<app::Session> gSession;

void frame() {
  static int frames = 0;
  if (gSession->frame()) {
    // The page counts frames (its tests wait on them) and drops the loading bar at the first.
    EM_ASM({
      Module.slimeFrames = $0;
      if ($0 == 1 && Module.slimeFirstFrame) Module.slimeFirstFrame();
    }, ++frames);
    return;
  }
  const int code = gSession->finish();
  gSession.reset();
  emscripten_cancel_main_loop();
  EM_ASM({ if (Module.slimeEnded) Module.slimeEnded($0); }, code);
}

}  // namespace

/// Called by the page once the data folder has been read back from IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void slimeWebStart() {
  app::AppOptions options;
  options.dataDir = kDataDir;
  int code = 0;
  gSession = app::Session::start(options, code);
  if (!gSession) {
    EM_ASM({ if (Module.slimeEnded) Module.slimeEnded($0); }, code);
    return;
  }
  engine::web::installServices();
  // The browser calls the frame at its display's rate (requestAnimationFrame).
  emscripten_set_main_loop(frame, 0, 0);
}

/// A stored setting as a number, for the page's tests ("credits").
extern "C" EMSCRIPTEN_KEEPALIVE int slimeWebSettingInt(const char* key) {
  return static_cast<int>(engine::services().preferences().getInt(key, 0));
}

/// A stored setting as text, for the page's tests ("slimeName"); the pointer lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* slimeWebSettingString(const char* key) {
  static std::string value;
  value = engine::services().preferences().getString(key, "");
  return value.c_str();
}

int main() {
  setenv("SLIME_CONTENT_DIR", kContentDir, 1);
  setenv("SLIME_FONT_DIR", kFontDir, 1);
  // The page's script mounts the data folder and calls slimeWebStart once it is loaded.
  EM_ASM({ Module.slimeMountData(UTF8ToString($0)); }, kDataDir);
  return 0;
}
