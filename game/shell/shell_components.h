#pragma once
#include "engine/core/registry.h"

namespace game {
/// Registers the shell's components (launch, menu, demo, modes, settings, rating, timed panels).
void RegisterShellComponents(engine::Registry& registry);
}  // namespace game
