#pragma once
// Screen coordinate convention, used by every camera conversion, read-back and input source:
//
//   screen point:   pixels, origin at the bottom-left corner of the screen (or render target),
//                   x to the right, y up; (width, height) is the top-right corner.
//   viewport point: 0..1 in the same orientation, (0, 0) bottom left, (1, 1) top right.
//   world point:    the scene's space; a camera looks along its local +z axis, x right, y up.
//
// Images (engine::Image) are stored with the top row first, as in files; read-backs flip GL's
// bottom-up rows into that order. Texture coordinate v = 0 is the bottom row of a picture.
#include <algorithm>
#include <cstdint>

namespace engine {

/// A size in pixels.
struct PixelSize {
  int width = 0;   ///< pixels
  int height = 0;  ///< pixels
  constexpr bool operator==(const PixelSize&) const = default;
};

/// A rectangle of whole pixels in screen points: x, y its bottom-left corner; empty when its
/// width or height is not positive.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr bool operator==(const PixelRect&) const = default;

  /// The smallest rectangle holding both (an empty one adds nothing).
  constexpr PixelRect united(const PixelRect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(x + width, o.x + o.width) - x0, std::max(y + height, o.y + o.height) - y0};
  }
  /// The part inside `o` (empty when they do not meet).
  constexpr PixelRect clippedTo(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

}  // namespace engine
