#pragma once
// Registers the capture subsystem's components.
#include "engine/core/registry.h"

namespace game {

/// Adds "GeneralScript" to the registry.
void RegisterCaptureComponents(engine::Registry& registry);

}  // namespace game
