#include "game/sim/sim_components.h"

#include "game/sim/slimer.h"
#include "game/sim/sound_manager.h"

namespace game {

void RegisterSimComponents(engine::Registry& registry, GameContext& context) {
  AddGameComponent<Slimer>(registry, "Slimer", context);
  registry.add<SlimeSoundManager>("SlimeSoundManager");
}

}  // namespace game
