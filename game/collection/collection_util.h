#pragma once
// Small helpers the collection's parts share: showing objects, setting texts, names from
// controls, the placeholder icon.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/object_id.h"
#include "engine/core/scene.h"
#include "engine/gfx/texture.h"

namespace game::collection {

/// The object the id names, or null (also for no id).
inline engine::GameObject* Obj(const engine::Scene& sc, engine::ObjectId id) { return id ? sc.resolve(id) : nullptr; }

/// Shows or hides the object when there is one.
inline void Show(engine::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

/// Sets the text of the object's label when it has one.
void SetText(engine::GameObject* o, const std::string& s);

/// The text in lower case (ASCII).
std::string Lower(std::string_view s);

/// A 2 x 2 grey texture standing in for a missing icon or photo.
std::shared_ptr<engine::Texture> Placeholder(std::string name);

/// A name given by a control or a field; refused (logged with `what`) when it would leave its
/// folders.
std::optional<std::string> SafeName(std::string_view name, std::string_view what);

/// Icons and photo textures are JPEG at this quality.
inline constexpr int ICON_QUALITY = 75;

}  // namespace game::collection
