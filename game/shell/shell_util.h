#pragma once
// Small helpers the shell's components share: showing objects by id and opening web pages.
#include <string_view>

#include "engine/core/object_id.h"
#include "engine/core/scene.h"

namespace game::shell {

/// Shows or hides the object behind an id (nothing for none or a destroyed object).
void Show(engine::Scene& scene, engine::ObjectId id, bool on);
/// True when the object behind an id is shown in the hierarchy.
bool IsShown(engine::Scene& scene, engine::ObjectId id);
/// Opens a web page in the system's browser; a failure (or a headless run) is logged, never fatal.
void OpenPage(std::string_view url, std::string_view what);

}  // namespace game::shell
