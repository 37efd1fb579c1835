#pragma once
// The touch-gesture layer: the list of current touches, rebuilt once per frame from a source's
// touch changes.
//
// A touch that goes down appears held and not held before; while it lasts it keeps its index;
// when it goes up it appears once more, not held but held before, and is then dropped. A touch
// that goes down and up within one frame is held for that frame and lifted in the next. When an
// index comes back while its old touch shows its lifted frame, both are listed for that frame.
#include <functional>
#include <span>
#include <vector>

#include "common/math.h"
#include "engine/input/touch.h"
#include "engine/input/touch_source.h"

namespace engine {

class TouchInput {
 public:
  /// Converts a screen point (pixels) to a scene point at a distance in front of the main camera.
  using ScreenToScene = std::function<Vec3(Vec2 screen, float distance)>;

  /// Starts a new frame: drops last frame's lifted touches, ages the rest by dt seconds, then
  /// applies the source's changes in order.
  void beginFrame(std::span<const TouchEvent> events, float dt);

  /// The current touches, in the order they went down.
  const std::vector<Touch>& touches() const { return touches_; }
  /// The touch with this index (the held one when a lifted touch shares it this frame), or nullptr.
  const Touch* find(int index) const;

  /// This frame's wheel turns (set by Input each frame).
  void setWheel(std::vector<WheelEvent> wheel) { wheel_ = std::move(wheel); }
  const std::vector<WheelEvent>& wheel() const { return wheel_; }

  /// Flags a touch as started over the interface (the UI toolkit calls this when it begins on an element).
  void setStartedOverUI(int index);
  /// Flags every current touch as started over the interface, so play ignores it until it lifts.
  void disableFingers();

  /// Sets the conversion of screen points to scene points (the host knows the camera).
  void setScreenToScene(ScreenToScene fn) { screenToScene_ = std::move(fn); }
  /// The scene point at `distance` in front of the main camera under a screen point; without a
  /// conversion set, (x, y, distance) with one warning.
  Vec3 screenToScene(Vec2 screen, float distance) const;

  /// Drops every touch (for a scene change).
  void clear();

 private:
  Touch* findMutable(int index);
  void press(const TouchEvent& e);

  std::vector<Touch> touches_;
  std::vector<int> liftNextFrame_;  // went down and up in the same frame
  std::vector<WheelEvent> wheel_;
  ScreenToScene screenToScene_;
  mutable bool warnedNoConversion_ = false;
};

}  // namespace engine
