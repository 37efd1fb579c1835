#include "game/sim/sim_components.h"

#include "game/capture/capture_components.h"
#include "game/sim/slimer.h"
#include "game/sim/sound_manager.h"

namespace game {

void RegisterSimComponents(engine::Registry& registry, GameContext& context) {
  AddGameComponent<Slimer>(registry, "Slimer", context);
  registry.add<SlimeSoundManager>("SlimeSoundManager");
  // The play scene's screenshot service comes with the controller that records the play.
  RegisterCaptureComponents(registry);
}

}  // namespace game
