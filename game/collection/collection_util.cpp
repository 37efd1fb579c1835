/*
 * Small text, name and texture helpers for the collection code.
 */
#include "game/collection/collection_util.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/ui/graphics.h"
#include "game/collection/catalogue.h"

namespace game::collection {

void SetText(engine::GameObject* o, const std::string& s) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::ui::Text>()) t->setText(s);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for the negative values that non-ASCII
  // bytes can have as plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::shared_ptr<engine::Texture> Placeholder(std::string name) {
  return engine::Texture::fromImage(engine::Image::filled(2, 2, 205, 205, 205, 255), std::move(name));
}

std::optional<std::string> SafeName(std::string_view name, std::string_view what) {
  const std::string_view trimmed = TrimSpaces(name);
  std::string safe = SanitizeSlimeName(trimmed, false);
  // A name that sanitizing would alter is refused, not corrected, so the caller never acts on a
  // different slime. What TrimSpaces removes is forgiven.
  if (safe.empty() || safe != trimmed) {
    engine::log::errorf("{}: refused slime name \"{}\"", what, name);
    return std::nullopt;
  }
  return safe;
}

}  // namespace game::collection
