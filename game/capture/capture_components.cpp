/*
 * Registers the screenshot service as the one component of this subsystem.
 */
#include "game/capture/capture_components.h"

#include "game/capture/general_script.h"

namespace game {

void RegisterCaptureComponents(engine::Registry& registry) { registry.add<GeneralScript>("GeneralScript"); }

}  // namespace game
