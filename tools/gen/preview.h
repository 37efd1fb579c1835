#pragma once
// Previews of the built-in slimes for looking over the catalogue without running the toy: the body
// is simulated by the kernel through a scripted press and swipe, then drawn in software with its
// texture (hue override, tint, refraction), the definition's light and the embedded objects.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/gfx/image.h"

namespace gen {

/// Preview of one definition record after a press and a swipe with body material `materialPath` ("Materials/..."), w x h pixels.
engine::Image previewSlime(const nlohmann::json& def, const std::string& materialPath, const std::string& resourceRoot,
                           int w, int h, uint32_t seed);
/// Writes one PNG per built-in slime ("<index>.png") and "labels.txt" into `outDir`; false and a log line on failure.
bool writePreviews(const std::string& definitionsPath, const std::string& resourceRoot, const std::string& outDir);

}  // namespace gen
