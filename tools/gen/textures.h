#pragma once
// Procedural textures: slime bodies (seamless), embedded-object kinds, the colour spot and UI icons.
#include <string>
#include <vector>

#include "engine/gfx/image.h"

namespace gen {

/// One body texture: its resource name (without "Textures/") and whether it has one clear hue.
struct BodyTexture {
  std::string name;    ///< e.g. "Slime_Marble"
  bool clearHue;       ///< average colour is saturated enough to recolour by hue
};

/// Every body texture the generators make, in a fixed order.
const std::vector<BodyTexture>& bodyTextures();
/// Renders body texture `name` at size x size pixels (seamless); empty image for an unknown name.
engine::Image makeBodyTexture(const std::string& name, int size);

/// Embedded-object kinds (mesh, material and texture share the kind's name).
const std::vector<std::string>& objectKinds();
/// Renders the texture of kind `kind` (size x size, opaque); empty image for an unknown kind.
engine::Image makeKindTexture(const std::string& kind, int size);

/// The soft round colour spot: white, alpha falling to 0 well inside the border.
engine::Image makeSpotTexture(int size);

/// Category header icons (name without "UI/").
const std::vector<std::string>& uiIcons();
/// Renders icon `name` (size x size, transparent background); empty image for an unknown name.
engine::Image makeUiIcon(const std::string& name, int size);

/// Writes all textures and icons below `root` ("Textures/", "UI/"); false and a log line on failure.
bool writeTextures(const std::string& root, int bodySize);

}  // namespace gen
