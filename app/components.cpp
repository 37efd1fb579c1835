#include "app/components.h"

#include "engine/components/components.h"

namespace app {

// Each library's registration function is called here as it arrives (ui, game).
void registerComponents(engine::Registry& registry) { engine::components::registerComponents(registry); }

}  // namespace app
