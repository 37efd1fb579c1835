#pragma once
// Small helpers the shell's components share: showing objects by id and opening web pages.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/scene.h"
#include "game/context/game_context.h"

namespace game {
class SlimeCollection;
class SlimeShell;

/// A shell component: it reaches the game's parts through the context it was registered with.
class ShellComponent : public engine::Component {
 public:
  void SetContext(GameContext& c) { context_ = &c; }

 protected:
  /// The context, or an empty one (no parts, default flags) when none was handed over.
  GameContext& Ctx() const;
  /// The slime controller, its menu operations and its collection, or null.
  Slimer* S() const { return Ctx().slimer; }
  SlimeShell* Shell() const;
  SlimeCollection* Collection() const;

 private:
  GameContext* context_ = nullptr;
};
}  // namespace game

namespace game::shell {

/// Shows or hides the object behind an id (nothing for none or a destroyed object).
void Show(engine::Scene& scene, engine::ObjectId id, bool on);
/// True when the object behind an id is shown in the hierarchy.
bool IsShown(engine::Scene& scene, engine::ObjectId id);
/// Opens a web page in the system's browser; a failure (or a headless run) is logged, never fatal.
void OpenPage(std::string_view url, std::string_view what);

}  // namespace game::shell
