#pragma once
// Registration of every component type the scene files may name.
#include "engine/core/registry.h"

namespace app {

/// Registers the engine's and the game's component types.
void registerComponents(engine::Registry& registry);

}  // namespace app
