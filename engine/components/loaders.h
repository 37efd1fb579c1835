#pragma once
// Resource loaders for the assets the components use, registered into the engine's Resources:
//   Material   "Materials/Name"  .json  (the form of engine/gfx/material.h; textures by resource path)
//   Texture    "Textures/Name"   .png .jpg .jpeg  (readable: pixels stay on the CPU side)
//   Mesh       "Meshes/Name"     .obj  (Wavefront OBJ; faces triangulated, positions, uvs and
//                                       normals as written; normals computed when absent)
//   AudioClip  "Sounds/Name"     .ogg .wav
// A missing or unusable file logs an error and loads as null.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/resources.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"

namespace engine {

/// Largest OBJ file the mesh loader reads, bytes.
inline constexpr std::uintmax_t kMaxObjFileBytes = 64ull * 1024 * 1024;

/// Registers the material, texture, mesh and audio clip loaders.
void registerResourceLoaders(Resources& resources);

/// Parses OBJ text into a mesh named `name`; null with a log error when it is not a usable mesh.
std::shared_ptr<Mesh> parseObjMesh(std::string_view text, const std::string& name);
/// Reads an OBJ file (at most kMaxObjFileBytes); null with a log error on failure.
std::shared_ptr<Mesh> loadObjMesh(const std::filesystem::path& file, const std::string& name);
/// Reads a PNG or JPEG file into a readable texture named `name`; null with a log error on failure.
std::shared_ptr<Texture> loadTextureFile(const std::filesystem::path& file, const std::string& name);

}  // namespace engine
