#pragma once
// Registration of every component type the scene files may name.
#include "engine/core/registry.h"
#include "game/context/game_context.h"

namespace app {

/// Registers the engine's and the game's component types; the game's get `context`.
void registerComponents(engine::Registry& registry, game::GameContext& context);

}  // namespace app
