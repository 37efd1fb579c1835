#pragma once
// The one interface behind which every input source (SDL window, touch script) sits.
#include <optional>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/input/touch.h"

namespace engine {

/// A key going down or up; names as Keyboard reads them ("Tab", "LeftShift", "N", ...).
struct KeyEvent {
  std::string name;
  bool down = true;
};

/// A turn of the mouse wheel (or a two-finger trackpad scroll) over a screen point.
struct WheelEvent {
  Vec2 position;  ///< pointer position, pixels, origin bottom-left, y up
  Vec2 delta;     ///< notches; y > 0 scrolls toward the top, x > 0 toward the right
};

/// Everything a source gathered for one frame, in the order it happened.
struct InputFrame {
  std::vector<TouchEvent> touches;   ///< touch changes in order; an index may go down and up in one frame
  std::vector<KeyEvent> keys;        ///< key changes in order
  std::vector<WheelEvent> wheel;     ///< wheel turns in order
  std::optional<Vec3> acceleration;  ///< new accelerometer reading in g; none: unchanged
  std::string text;                  ///< UTF-8 text typed this frame (for input fields)
};

/// A source of input frames; polled once per frame by Input.
class TouchSource {
 public:
  virtual ~TouchSource() = default;
  /// Everything that happened since the previous poll.
  virtual InputFrame poll() = 0;
  /// True when the source has nothing more to give (a script that ran out).
  virtual bool finished() const { return false; }
};

}  // namespace engine
