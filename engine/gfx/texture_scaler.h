#pragma once
// Fitting pictures to textures: a centred crop to the target's aspect ratio, scaling on the
// graphics processor (a render target drawn with a pixel projection, then read back), and a
// clockwise quarter turn. Needs a current GL context, headless or windowed alike.
#include <memory>

#include "engine/gfx/texture.h"

namespace engine {

/// A block of pixels; x, y is its lower-left corner counted from the picture's bottom row.
struct PixelBlock {
  int x = 0, y = 0;           // pixels
  int width = 0, height = 0;  // pixels
};

class TextureScaler {
 public:
  /// The centred block of a W x H picture cut to the aspect ratio width / height (sizes rounded
  /// to the nearest integer, an exact half to even, and kept within 1..W and 1..H).
  static PixelBlock CropBlock(int W, int H, int width, int height);
  /// A new width x height texture holding the centre of tx cut to the target's aspect ratio and
  /// scaled with trilinear filtering; null when tx has no pixels or nothing can be drawn.
  static std::shared_ptr<Texture> CropAndScale(const Texture& tx, int width, int height);
  /// Scales tex in place to width x height (flips mirror it); false when nothing can be drawn.
  static bool scale(Texture& tex, int width, int height, bool flipX = false, bool flipY = false,
                    FilterMode mode = FilterMode::Trilinear);
  /// Draws src into a new width x height render target (with depth) and leaves that target
  /// bound for reading back; null without a GL context or for an empty size.
  static std::shared_ptr<Texture> _gpu_scale(Texture& src, int width, int height, bool flipX, bool flipY,
                                             FilterMode mode);
  /// As scale, into a new readable texture; src is left unchanged.
  static std::shared_ptr<Texture> scaled(Texture& src, int width, int height, bool flipX = false,
                                         bool flipY = false, FilterMode mode = FilterMode::Trilinear);
  /// A new texture with width and height exchanged: pixel (x, y) of the pixel array (rows from
  /// the first) goes to (H - 1 - y, x). On a picture stored top row first that is a clockwise turn.
  static std::shared_ptr<Texture> rotateCW(const Texture& tex);
};

/// The image of rotateCW without a texture: a clockwise quarter turn of a top-first picture.
Image rotateImageCW(const Image& image);

}  // namespace engine
