#pragma once
// Registration of the slime simulation's component types: "Slimer", "SlimeSoundManager", and the
// capture components of the play scene ("GeneralScript").
#include "engine/core/registry.h"
#include "game/context/game_context.h"

namespace game {

/// Registers every component type of the slime simulation; controllers get `context`.
void RegisterSimComponents(engine::Registry& registry, GameContext& context);

}  // namespace game
