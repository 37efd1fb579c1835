/*
 * Keeps the list of current touches and brings it up to date once per frame from a source's
 * changes. beginFrame first moves last frame's state into the "before" fields, then carries out
 * postponed lifts, then applies the new events through findMutable and press. That order makes
 * each touch show one held frame and one lifted frame, even for a quick tap.
 */
#include "engine/input/touch_input.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"

namespace engine {

void TouchInput::beginFrame(std::span<const TouchEvent> events, float dt) {
  std::erase_if(touches_, [](const Touch& t) { return !t.held; });
  for (Touch& t : touches_) {
    t.heldBefore = t.held;
    t.previousPosition = t.position;
    t.age += dt;
  }
  // Runs after heldBefore is set, so a postponed lift shows as held before but not now. A tap that
  // goes down and up in frame 1 is held in frame 1, lifted in frame 2 and erased in frame 3.
  for (int index : liftNextFrame_) {
    if (Touch* t = findMutable(index)) t->held = false;
  }
  liftNextFrame_.clear();

  for (const TouchEvent& e : events) {
    Touch* t = findMutable(e.index);
    switch (e.phase) {
      case TouchPhase::Down:
        if (t && t->held) {
          t->position = e.position;  // a repeated down is a move
        } else {
          press(e);
        }
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!t || !t->held) {
          press(e);  // a source that missed the down: start it here
        } else if (e.phase == TouchPhase::Moved) {
          t->position = e.position;
        }
        break;
      case TouchPhase::Up:
        // An up for an unknown or already lifted touch is ignored.
        if (!t || !t->held) break;
        t->position = e.position;
        // Lifting a touch that began this frame would leave both held and heldBefore false, and
        // neither wentDown nor wentUp would report it.
        if (t->heldBefore) {
          t->held = false;
        } else if (std::find(liftNextFrame_.begin(), liftNextFrame_.end(), e.index) == liftNextFrame_.end()) {
          liftNextFrame_.push_back(e.index);  // show one held frame first
        }
        break;
    }
  }
}

void TouchInput::press(const TouchEvent& e) {
  // A touch with this index lifted this frame stays for its lifted frame beside the new one.
  touches_.push_back(Touch{.index = e.index,
                           .held = true,
                           .heldBefore = false,
                           .position = e.position,
                           .previousPosition = e.position,
                           .startPosition = e.position});
}

// A reused index may be listed twice for one frame; the held touch wins, and the lifted one is
// returned only when no held one exists.
const Touch* TouchInput::find(int index) const {
  const Touch* lifted = nullptr;
  for (const Touch& t : touches_) {
    if (t.index != index) continue;
    if (t.held) return &t;
    lifted = &t;
  }
  return lifted;
}

Touch* TouchInput::findMutable(int index) {
  return const_cast<Touch*>(std::as_const(*this).find(index));
}

void TouchInput::setStartedOverUI(int index) {
  if (Touch* t = findMutable(index)) t->startedOverUI = true;
}

void TouchInput::disableFingers() {
  for (Touch& t : touches_) t.startedOverUI = true;
}

Vec3 TouchInput::screenToScene(Vec2 screen, float distance) const {
  if (screenToScene_) return screenToScene_(screen, distance);
  if (!warnedNoConversion_) {
    warnedNoConversion_ = true;
    log::warning("touch input: no screen-to-scene conversion set; using screen pixels");
  }
  return {screen.x, screen.y, distance};
}

void TouchInput::clear() {
  touches_.clear();
  liftNextFrame_.clear();
  wheel_.clear();
}

}  // namespace engine
