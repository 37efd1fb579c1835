/*
 * Plays the rating stars' entrance each time the component is enabled: all stars and particles are
 * hidden, then shown pair by pair with a sound, a pause and a vibration. The stars set the number
 * of steps, and the two child lists are matched by index.
 */
#include "game/shell/rating.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "game/sim/sound_manager.h"

namespace game {

namespace {
// Points at the object's own child list, so the result must not be kept across a wait.
const std::vector<engine::GameObject*>* ChildrenOf(engine::Scene& scene, engine::ObjectId id) {
  engine::GameObject* o = id ? scene.resolve(id) : nullptr;
  return o ? &o->children() : nullptr;
}

void HideAll(const std::vector<engine::GameObject*>* kids) {
  if (kids)
    for (engine::GameObject* k : *kids) k->setActive(false);
}

engine::Sequence RevealStars(RateAnimationHandler& h) {
  co_await engine::waitRealSeconds(0);
  engine::Scene& scene = h.scene();
  HideAll(ChildrenOf(scene, h.RealStars));
  HideAll(ChildrenOf(scene, h.StarParticles));
  const auto* stars = ChildrenOf(scene, h.RealStars);
  const std::size_t count = stars ? stars->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Looked up again for each star, because objects may have gone or lost children during the
    // pause.
    if (const auto* s = ChildrenOf(scene, h.RealStars); s && i < s->size()) (*s)[i]->setActive(true);
    if (SlimeSoundManager::soundManager) SlimeSoundManager::soundManager->StarSoundEffect(int(i));
    if (const auto* p = ChildrenOf(scene, h.StarParticles); p && i < p->size()) (*p)[i]->setActive(true);
    co_await engine::waitRealSeconds(RateAnimationHandler::kStarSeconds);
    engine::services().vibrator().vibrate(RateAnimationHandler::kStarVibrationMs);
  }
}
}  // namespace

void RateAnimationHandler::onEnable() { startSequence(RevealStars(*this)); }

// Hides the particles only; the stars stay as they are until the next reveal resets them.
void RateAnimationHandler::onDisable() { HideAll(ChildrenOf(scene(), StarParticles)); }

void RateAnimationHandler::describe(engine::ComponentInfo& info) {
  info.field("RealStars", &RateAnimationHandler::RealStars).field("StarParticles", &RateAnimationHandler::StarParticles);
}

}  // namespace game
