#include "app/components.h"

#include "engine/components/components.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/data/apply/slime_apply.h"
#include "game/shell/shell_components.h"
#include "game/sim/sim_components.h"

namespace app {

// Every library's components, engine first, then the game's.
void registerComponents(engine::Registry& registry) {
  engine::components::registerComponents(registry);
  engine::ui::registerComponents(registry);
  game::RegisterSimComponents(registry);
  game::RegisterDataApply(registry);
  game::RegisterCollectionComponents(registry);
  game::RegisterShellComponents(registry);
}

}  // namespace app
