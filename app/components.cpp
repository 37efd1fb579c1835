/*
 * Fills the engine's registry by handing it to each library's register function in turn.
 * Session::start() calls it before loading the first scene, because scene files name these
 * component types.
 */
#include "app/components.h"

#include "engine/components/components.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/play/slime_apply.h"
#include "game/shell/shell_components.h"
#include "game/sim/sim_components.h"

namespace app {

// Every library's components, engine first, then the game's.
void registerComponents(engine::Registry& registry, game::GameContext& context) {
  engine::components::registerComponents(registry);
  engine::ui::registerComponents(registry);
  // The game's functions all receive the same context object, which Session::State keeps alive
  // longer than the engine.
  game::RegisterSimComponents(registry, context);
  game::RegisterDataApply(registry, context);
  game::RegisterCollectionComponents(registry, context);
  game::RegisterShellComponents(registry, context);
  game::RegisterCreateComponents(registry, context);
  game::RegisterPhotoComponents(registry, context);
}

}  // namespace app
