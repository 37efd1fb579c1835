// The toy in a web page: the player's data folder on the browser's IndexedDB, then the same
// program as on the desktop, one frame per animation frame of the browser.
#include <cstdlib>
#include <memory>

#include <emscripten.h>

#include "app/options.h"
#include "app/run.h"
#include "engine/platform/web_services.h"

namespace {

// Where the page's file package puts the read-only content and the fonts.
constexpr const char* kContentDir = "/content";
constexpr const char* kFontDir = "/fonts";
// The player's data folder: on IndexedDB, kept across visits.
constexpr const char* kDataDir = "/data";

std::unique_ptr<app::Session> gSession;

void frame() {
  static bool first = true;
  if (gSession->frame()) {
    if (first) EM_ASM({ if (Module.slimeFirstFrame) Module.slimeFirstFrame(); });
    first = false;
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

int main() {
  setenv("SLIME_CONTENT_DIR", kContentDir, 1);
  setenv("SLIME_FONT_DIR", kFontDir, 1);
  // The page's script mounts the data folder and calls slimeWebStart once it is loaded.
  EM_ASM({ Module.slimeMountData(UTF8ToString($0)); }, kDataDir);
  return 0;
}
