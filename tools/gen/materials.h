#pragma once
// Material files (JSON) for the body textures, the embedded-object kinds and the colour spot.
#include <string>

#include <nlohmann/json.hpp>

namespace gen {

/// Surface values of an embedded-object kind's material.
struct KindSurface {
  double glossiness = 0.6;  ///< "_Glossiness"
  double metallic = 0.0;    ///< "_Metallic"
};

/// Surface values of kind `kind` (defaults for an unknown kind).
KindSurface kindSurface(const std::string& kind);
/// Material of kind `kind`: shader "lit", main texture "Textures/<kind>".
nlohmann::ordered_json kindMaterial(const std::string& kind);
/// Body material for texture `texture` (shader "slime").
nlohmann::ordered_json bodyMaterial(const std::string& texture);
/// The colour spot: shader "transparent" with "_AlphaFactor".
nlohmann::ordered_json spotMaterial();
/// Name of the body material the photo slime uses (its texture is replaced at run time).
inline constexpr const char* kPhotoMaterial = "Slime_Photo";
/// Writes every material to `root`/Materials/<name>.json.
bool writeMaterials(const std::string& root);

}  // namespace gen
