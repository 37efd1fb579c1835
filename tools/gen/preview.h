#pragma once
// A flat preview of the built-in slimes (texture, hue, tint, light and embedded objects), for
// looking over the catalogue without running the toy. It does not simulate the body.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/gfx/image.h"

namespace gen {

/// Preview of one definition record with body material `materialPath` ("Materials/..."), w x h pixels.
engine::Image previewSlime(const nlohmann::json& def, const std::string& materialPath, const std::string& resourceRoot,
                           int w, int h, uint32_t seed);
/// Writes one PNG per built-in slime ("<index>.png") into `outDir`; false and a log line on failure.
bool writePreviews(const std::string& definitionsPath, const std::string& resourceRoot, const std::string& outDir);

}  // namespace gen
