#pragma once
// Material records against live engine materials: capture a material into a `MaterialData`,
// rebuild one from the resource material it names, and the texture and keyword helpers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/resources.h"
#include "engine/gfx/material.h"
#include "game/data/slime_data.h"

namespace game {

/// Shader whose main colour lives in "_EmisColor".
inline constexpr std::string_view PARTICLE_SHADER = "Mobile/Particles/VertexLit Blended";
/// Folders of resource materials and textures.
inline constexpr std::string_view MATERIAL_FOLDER = "Materials/";
inline constexpr std::string_view TEXTURE_FOLDER = "Textures/";

/// The record of a live material; a missing material gives a record holding only `version`.
MaterialData CaptureMaterialData(const engine::Material* material);

/// A new material: a copy of "Materials/" + name with the record applied; none for an empty name
/// or (logged "Unable to load material: Materials/<name>") a missing resource.
std::shared_ptr<engine::Material> GetMaterial(const MaterialData& data, engine::Resources& resources);

/// Writes the recorded colour, textures, surface values, placement and emission onto `material`.
void Apply(const MaterialData& data, engine::Material& material, engine::Resources& resources);

/// The texture "Textures/" + name; none for an empty or absent name or a missing resource.
std::shared_ptr<engine::Texture> LoadTexture(const std::optional<std::string>& name, engine::Resources& resources);

/// Turns a keyword on or off, warning when that changes its state.
void SetKeyword(engine::Material& material, const std::string& keyword, bool on);

}  // namespace game
