#pragma once
// Keys by name, rebuilt once per frame from a source's key changes.
//
// Names are matched without regard to case, spaces or underscores, with a few aliases:
// "LeftShift", "LeftControl" (or "LeftCtrl"), "LeftAlt", "Tab", "Enter" (or "Return"), "Escape",
// "Space", "Backspace", letters "A".."Z", digits "0".."9", "F1".., "Up", "Down", "Left", "Right".
// A key pressed and released within one frame is down (and held) for that frame and up in the next.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/touch_source.h"

namespace engine {

/// The canonical form of a key name (lower case, no spaces, aliases resolved).
std::string canonicalKeyName(std::string_view name);

/// The name is one of the keys above (letters, digits, F1 to F24, the named keys and aliases).
bool isKnownKeyName(std::string_view name);

class Keyboard {
 public:
  /// Starts a new frame and applies the source's key changes in order.
  void beginFrame(std::span<const KeyEvent> events);

  /// The key is held in this frame.
  bool held(std::string_view name) const;
  /// The key went down this frame.
  bool wentDown(std::string_view name) const;
  /// The key went up this frame.
  bool wentUp(std::string_view name) const;

  /// Releases every key without reporting it (for focus loss).
  void clear();

 private:
  static bool has(const std::vector<std::string>& set, std::string_view canonical);

  std::vector<std::string> held_, down_, up_, releaseNextFrame_;  // canonical names
};

}  // namespace engine
