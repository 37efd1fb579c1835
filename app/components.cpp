#include "app/components.h"

namespace app {

// Each library's registration function is called here as it arrives (gfx, ui, audio, game).
void registerComponents(engine::Registry&) {}

}  // namespace app
