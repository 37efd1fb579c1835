#pragma once
// Registration of the slime simulation's component types: "Slimer", "SlimeSoundManager".
#include "engine/core/registry.h"

namespace game {

/// Registers every component type of the slime simulation.
void RegisterSimComponents(engine::Registry& registry);

}  // namespace game
