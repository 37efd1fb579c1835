#pragma once
// The built-in slime definitions: a compact source file (presets, lights, palettes and one entry
// per slime) expanded onto the default-constructed definition record.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace gen {

/// A definition record with the default constructor's initial values (all 40 members, in order).
nlohmann::ordered_json defaultSlimeData();
/// A child material record of kind `kind` tinted `color` ("#rrggbb").
nlohmann::ordered_json childMaterialRecord(const std::string& kind, const std::string& color);

/// Result of expanding the source: the built-in lists, or an error text.
struct BuiltinResult {
  std::optional<nlohmann::ordered_json> data;  ///< {"slimeData", "SlimeMaterials", "SlimeSound", "MyNewColors", "SlimeLabels"}
  std::string error;                           ///< why the source was refused
};

/// Expands a parsed source file; refuses unknown members, kinds, textures, sounds and wrong counts.
BuiltinResult buildBuiltins(const nlohmann::json& source);
/// Reads `sourcePath`, expands it and writes `outPath`; false and a log line on failure.
bool writeDefinitions(const std::string& sourcePath, const std::string& outPath);

}  // namespace gen
