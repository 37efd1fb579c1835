#pragma once
// Registration of the slime simulation's component types: "Slimer", "SlimeSoundManager", and the
// capture components of the play scene ("GeneralScript").
#include "engine/core/registry.h"

namespace game {

/// Registers every component type of the slime simulation.
void RegisterSimComponents(engine::Registry& registry);

}  // namespace game
