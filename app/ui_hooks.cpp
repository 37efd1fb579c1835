#include "app/ui_hooks.h"

namespace app {

// The interface toolkit plugs in here (engine::ui::processInput, engine::ui::draw,
// engine::ui::releaseGpu) once it is linked into the program.
UiHooks uiHooks() { return {}; }

}  // namespace app
