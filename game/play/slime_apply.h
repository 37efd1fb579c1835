#pragma once
// Slime definitions against the live controller: capture a `SlimeData` from the `Slimer`, apply
// one to it (in full, or without the embedded objects), the light conversion, dressing the body
// with a built-in slime, and stepping through the built-in catalogue.
#include <memory>

#include "common/math.h"
#include "engine/core/registry.h"
#include "game/data/slime_data.h"
#include "game/sim/slimer.h"

namespace engine::components {
class Light;
}

namespace game {

/// Folder of the embedded-object templates.
inline constexpr std::string_view MESH_FOLDER = "Meshes/";

/// The controller's parameters, light and embedded objects as a new definition.
SlimeData CaptureSlimeData(const Slimer& slimer);

/// Applies the definition in full (light rotation as a quaternion) and rebuilds the body.
/// Sets the record's `hasLightData` when the controller has a light.
void Apply(SlimeData& data, Slimer& slimer);

/// The variant apply: light rotation from Euler degrees in x, y, z; the embedded objects only
/// when `Child`; logs "Updating slime with child <MyTexture>". Rebuilds the body.
void Apply(SlimeData& data, Slimer& slimer, bool Child);

/// The embedded-object template ("Meshes/" + name), materials, count, 3D flag and scale.
void ApplyChildren(const SlimeData& data, Slimer& slimer);

/// Puts the record's light values on `light` (colour, local position, rotation, converted intensity).
void ApplyLight(const SlimeData& data, engine::components::Light& light, bool eulerRotation);

/// A rotation of unit length; a zero or non-finite one becomes no rotation.
Quat NormalizedRotation(Quat q);

/// The body renderer gets `SlimeMaterials[index]` tinted with the definition's colour, and the
/// movement sound becomes clip `soundIndex`.
void DressBody(Slimer& slimer, int index, const SlimeData& data, int soundIndex);

/// Steps to the next built-in slime (wrapping at the end), applies it and dresses the body.
void ChangeTexture(Slimer& slimer);

/// Replaces each built-in body material by its own copy, so that changing one (recolouring, a
/// photo) leaves the resource and the other built-ins that share it unchanged.
void OwnBuiltinMaterials(Slimer& slimer);

/// Registers "SlimePager" and installs the definition apply in the context.
void RegisterDataApply(engine::Registry& registry, GameContext& context);

}  // namespace game
