#pragma once
#include "engine/core/registry.h"
#include "game/context/game_context.h"

namespace game {
/// Registers the shell's components (launch, menu, demo, modes, settings, rating, timed panels).
void RegisterShellComponents(engine::Registry& registry, GameContext& context);
}  // namespace game
