#include "app/components.h"

#include "engine/components/components.h"
#include "engine/ui/ui.h"

namespace app {

// Each library's registration function is called here as it arrives (game).
void registerComponents(engine::Registry& registry) {
  engine::components::registerComponents(registry);
  engine::ui::registerComponents(registry);
}

}  // namespace app
