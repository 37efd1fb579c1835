/*
 * Lets shell components reach the context, the slime's components and objects by id without null
 * checks of their own, and opens web pages.
 */
#include "game/shell/shell_util.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/collection/slime_collection.h"
#include "game/shell/slime_shell.h"
#include "game/sim/slimer.h"

namespace game {

GameContext& ShellComponent::Ctx() const {
  // One fallback is shared by all components without a context, and it can be written to: a value
  // set through one of them is seen by the others.
  static GameContext none;
  return context_ ? *context_ : none;
}

// Looks on the slimer's own object at each call, so nothing is cached that could go stale.
SlimeShell* ShellComponent::Shell() const {
  Slimer* s = S();
  return s ? s->gameObject().getComponent<SlimeShell>() : nullptr;
}

SlimeCollection* ShellComponent::Collection() const {
  Slimer* s = S();
  return s ? s->gameObject().getComponent<SlimeCollection>() : nullptr;
}

}  // namespace game

namespace game::shell {

void Show(engine::Scene& scene, engine::ObjectId id, bool on) {
  if (engine::GameObject* o = id ? scene.resolve(id) : nullptr) o->setActive(on);
}

bool IsShown(engine::Scene& scene, engine::ObjectId id) {
  engine::GameObject* o = id ? scene.resolve(id) : nullptr;
  // An object that is active itself but sits under a hidden parent counts as not shown.
  return o && o->activeInHierarchy();
}

void OpenPage(std::string_view url, std::string_view what) {
  if (url.empty()) {
    engine::log::warningf("No address is configured for the {}", what);
    return;
  }
  if (!engine::services().browser().openUrl(url))
    engine::log::warningf("The {} could not be opened: {}", what, url);
}

}  // namespace game::shell
