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
#include <cstdint>

namespace engine {

/// A size in pixels.
struct PixelSize {
  int width = 0;   ///< pixels
  int height = 0;  ///< pixels
  constexpr bool operator==(const PixelSize&) const = default;
};

}  // namespace engine
