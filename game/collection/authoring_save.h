#pragma once
// The authoring save: the current slime and its icon written into the app files and listed in
// "SlimeList.txt"; icons rendered by "TxCamera".
#include <filesystem>
#include <memory>

#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "game/collection/slime_views.h"
#include "game/context/game_context.h"

namespace game::authoring {

/// Renders "TxCamera" (layer "Default") into a new 256 x 256 texture; null without a camera.
std::shared_ptr<engine::Texture> RenderSlimeIcon(engine::Scene& scene, const AuthoringSlimeView& slime);
/// Writes RenderSlimeIcon as a JPEG (quality 75) to the path, atomically; false on failure.
bool SaveIcon(engine::Scene& scene, const AuthoringSlimeView& slime, const std::filesystem::path& path);
/// Saves the slime and its icon into the app files and lists it; true when the list may have
/// changed (the caller rebuilds the grid).
bool Save(engine::Scene& scene, const AuthoringSlimeView& slime, RenderQuality quality);

}  // namespace game::authoring
