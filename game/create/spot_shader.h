#pragma once
// The colour spot's look: a drop of dye over the slime body. The body mesh is drawn a second time
// with this material; its texture is a soft round drop that the stir tiles from small to larger
// than the body, and "_AlphaFactor" sets how much of the dye shows.
#include <memory>

#include "engine/core/resources.h"
#include "engine/gfx/material.h"

namespace game {

/// Registers the "slimeSpot" shader once (the body's vertex colours carry no colour for it).
void EnsureSpotShader();
/// A new copy of "Materials/Spot" with the spot shader and a clamped texture (one drop, not a
/// tiled pattern); a plain spot material when the resource is missing.
std::shared_ptr<engine::Material> MakeSpotMaterial(engine::Resources& resources);

}  // namespace game
