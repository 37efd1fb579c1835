#pragma once
// One finger (or the mouse) on the screen, as the touch-gesture layer reports it each frame.
#include "common/math.h"

namespace engine {

/// What happened to a touch during one frame, as a source reports it.
enum class TouchPhase { Down, Moved, Stationary, Up };

/// One raw touch change reported by a source; positions in screen pixels, origin bottom-left, y up.
struct TouchEvent {
  int index = 0;                       ///< identifies the touch while it lasts (0 and up)
  TouchPhase phase = TouchPhase::Down;
  Vec2 position;                       ///< pixels
};

/// A current touch. A lifted touch stays in the list for exactly one frame with held false.
struct Touch {
  int index = 0;                 ///< identifies the touch while it lasts
  bool held = false;             ///< held in this frame
  bool heldBefore = false;       ///< held in the previous frame
  Vec2 position;                 ///< pixels, origin bottom-left, y up
  Vec2 previousPosition;         ///< position in the previous frame (the start position when it went down)
  Vec2 startPosition;            ///< where it went down, pixels
  bool startedOverUI = false;    ///< began on an interface element (or was disabled); ignored by play
  float age = 0;                 ///< seconds since it went down

  /// Went down this frame.
  bool wentDown() const { return held && !heldBefore; }
  /// Went up this frame.
  bool wentUp() const { return !held && heldBefore; }
};

}  // namespace engine
