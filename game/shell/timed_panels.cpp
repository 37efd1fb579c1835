/*
 * Runs three timed effects: an object shown after a delay, a transform that turns, floats and
 * changes scale, and a panel that fades and slides in. The delay and the panel entry are sequences
 * started in onEnable and measured in real time, while AnimationScript advances in update by the
 * frame's delta time. PanelTransition notes the resting alphas and position at its first enabling,
 * and Apply works out every later frame from those, so repeated openings do not drift.
 */
#include "game/shell/timed_panels.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/math3d.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace game {

// ---- ShowObjectAfterDelay --------------------------------------------------------------------

namespace {
engine::Sequence ShowLater(ShowObjectAfterDelay& c) {
  if (engine::GameObject* o = c.ObjectToShow ? c.scene().resolve(c.ObjectToShow) : nullptr) o->setActive(false);
  co_await engine::waitRealSeconds(c.delayInterval);
  // Resolved again after the wait, because the object may have been destroyed in the meantime.
  if (engine::GameObject* o = c.ObjectToShow ? c.scene().resolve(c.ObjectToShow) : nullptr) o->setActive(true);
}
}  // namespace

// Each enabling hides the object again and starts a new delay.
void ShowObjectAfterDelay::onEnable() { startSequence(ShowLater(*this)); }

void ShowObjectAfterDelay::describe(engine::ComponentInfo& info) {
  info.field("ObjectToShow", &ShowObjectAfterDelay::ObjectToShow).field("delayInterval", &ShowObjectAfterDelay::delayInterval);
}

// ---- AnimationScript -------------------------------------------------------------------------

void AnimationScript::Step(float dt) {
  if (!isAnimated) return;
  engine::Transform& t = transform();
  if (isRotating) {
    // The turn grows with the time step: an angle of 90 about y at speed 1 gives 1.8 for a step of
    // 0.02 s. It is multiplied on the right, so the object turns about its own axes as they now
    // stand.
    const Vec3 d = rotationAngle * (rotationSpeed * dt);
    t.setLocalRotation(engine::operator*(t.localRotation(), engine::fromEuler(d)));
  }
  if (isFloating) {
    floatTimer += dt;
    // The movement runs along the object's own z axis, so its direction follows the rotation,
    // including the turn just made above.
    t.setLocalPosition(t.localPosition() + engine::rotate(t.localRotation(), Vec3{0, 0, floatSpeed}));
    if (floatTimer >= floatRate) {
      floatTimer = 0;
      if (goingUp) {
        goingUp = false;
        floatSpeed = -floatSpeed;
      } else {
        goingUp = true;
      }
    }
  }
  if (isScaling) {
    scaleTimer += dt;
    const Vec3 aim = scalingUp ? endScale : startScale;
    // The share of the remaining distance covered in this step. The upper bound keeps a long frame
    // from overshooting the aim. With speed 2 and a step of 0.1 s the share is 0.2, so going from
    // 1 towards 2 gives 1.2 and then 1.36.
    const float k = std::clamp(scaleSpeed * dt, 0.f, 1.f);
    const Vec3 cur = t.localScale();
    t.setLocalScale(cur + (aim - cur) * k);
    // The direction turns by time, not on arrival, so with a short scaleRate the scale turns back
    // before it reaches its aim.
    if (scaleTimer >= scaleRate) {
      scaleTimer = 0;
      scalingUp = !scalingUp;
    }
  }
}

void AnimationScript::update() {
  if (!isAnimated) return;
  Step(time().deltaTime());
  scene().requestRedraw();  // it moves every frame
}

void AnimationScript::describe(engine::ComponentInfo& info) {
  info.field("isAnimated", &AnimationScript::isAnimated)
      .field("isRotating", &AnimationScript::isRotating)
      .field("isFloating", &AnimationScript::isFloating)
      .field("isScaling", &AnimationScript::isScaling)
      .field("rotationAngle", &AnimationScript::rotationAngle)
      .field("rotationSpeed", &AnimationScript::rotationSpeed)
      .field("floatSpeed", &AnimationScript::floatSpeed)
      .field("floatRate", &AnimationScript::floatRate)
      .field("startScale", &AnimationScript::startScale)
      .field("endScale", &AnimationScript::endScale)
      .field("scaleSpeed", &AnimationScript::scaleSpeed)
      .field("scaleRate", &AnimationScript::scaleRate);
}

// ---- PanelTransition -------------------------------------------------------------------------

namespace {
// Gives the first component of the object that is a Graphic of some kind, or null when there is
// none or the object is gone.
engine::ui::Graphic* GraphicOf(engine::Scene& scene, engine::ObjectId id) {
  engine::GameObject* o = scene.resolve(id);
  if (!o) return nullptr;
  for (auto& c : o->components())
    if (auto* g = dynamic_cast<engine::ui::Graphic*>(c.get())) return g;
  return nullptr;
}

// Fades every graphic below the panel up to its own alpha while the content rises into place.
engine::Sequence Enter(PanelTransition& p) {
  const double t0 = p.time().realTime();
  for (;;) {
    // A duration of zero or less counts as finished, which avoids the division and shows the panel
    // in full on the first pass.
    const float f = p.duration > 0 ? std::clamp(float((p.time().realTime() - t0) / p.duration), 0.f, 1.f) : 1.f;
    // Eases out: quick at first, slow at the end. Half of the time already gives 1 - 0.125 = 0.875
    // of the way.
    p.Apply(1 - (1 - f) * (1 - f) * (1 - f));
    p.scene().requestRedraw();
    // Tested after Apply, so the last pass always sets exactly the resting state.
    if (f >= 1) break;
    co_await engine::nextFrame();
  }
}
}  // namespace

// Sets values from the stored ones instead of adding to the current ones, so it can be called in
// any order. At 0.875, a graphic with alpha 0.8 gets 0.7, and a slide of 40 puts the content 5
// units below its place. Only alpha is written; other colour changes survive.
void PanelTransition::Apply(float shown) {
  for (auto& [id, alpha] : alphas_)
    if (engine::ui::Graphic* g = GraphicOf(scene(), id)) g->color.a = alpha * shown;
  if (engine::GameObject* o = scene().resolve(moving_))
    if (auto* r = o->getComponent<engine::ui::RectTransform>()) r->anchoredPosition = home_ + Vec2{0, -slide * (1 - shown)};
}

void PanelTransition::onEnable() {
  // Done once, and before Apply(0), which would otherwise make the resting alphas read as 0.
  // Graphics added below the panel later are not in the list and do not fade.
  if (!captured_) {
    captured_ = true;
    moving_ = content ? content : gameObject().id();
    if (engine::GameObject* o = scene().resolve(moving_))
      if (auto* r = o->getComponent<engine::ui::RectTransform>()) home_ = r->anchoredPosition;
    gameObject().visit([&](engine::GameObject& o) {
      if (engine::ui::Graphic* g = GraphicOf(scene(), o.id())) alphas_.emplace_back(o.id(), g->color.a);
      return true;
    });
  }
  // Sets the starting look at once, so the panel does not flash up in full before the sequence
  // takes over.
  Apply(0);
  startSequence(Enter(*this));
}

// A panel closed halfway through its entry would otherwise keep its partial alphas and shifted
// position.
void PanelTransition::onDisable() { Apply(1); }

void PanelTransition::describe(engine::ComponentInfo& info) {
  info.field("duration", &PanelTransition::duration)
      .field("slide", &PanelTransition::slide)
      .field("content", &PanelTransition::content);
}

}  // namespace game
