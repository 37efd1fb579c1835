#pragma once
// Texture hue analysis and recolouring over 8-bit RGBA pixels.
//
// A body texture is analysed once (every pixel's hue, saturation and value, and the texture's
// average hue); a recolouring rotates every hue by one shift, optionally scales saturation, and
// writes opaque RGBA8 straight into the buffer that is uploaded. The value planes are kept apart
// (h[], s[], v[]) so the conversion runs as wide vector code.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/math.h"

namespace game {

/// Hue, saturation and value of each pixel of a source texture, each 0..1, in pixel order.
struct HsvPlanes {
  std::vector<float> h;  // hue, 0 = red, rising through yellow, green, cyan, blue, magenta
  std::vector<float> s;  // saturation
  std::vector<float> v;  // value
  std::size_t size() const { return h.size(); }
};

/// Hexcone HSV of an RGB colour (each 0..1).
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
/// RGB (alpha 1) of a hexcone HSV colour (each 0..1).
ColorRGBA HsvToRgb(float h, float s, float v);

/// Hue, saturation and value of every RGBA8 pixel (4 bytes each), reusing `out`'s storage.
void GetPixelHSVs(std::span<const uint8_t> rgba8, HsvPlanes& out);
/// Hue of the mean red, green and blue over all RGBA8 pixels (alpha ignored); 0 when empty.
float GetAverageHue(std::span<const uint8_t> rgba8);

/// The hue shift that moves `defaultHue` to `hue`, brought into 0..1.
float HueShift(float hue, float defaultHue);

/// Writes every pixel of `hsv` as opaque RGBA8 into `outRgba8` (4 bytes per pixel): hue rotated
/// by `shift` unless `keepHue`, saturation s becomes frac(s x saturation) unless saturation is
/// -1 or 0. `outRgba8` must hold 4 x hsv.size() bytes.
void RecolourPixels(const HsvPlanes& hsv, float shift, bool keepHue, float saturation,
                    std::span<uint8_t> outRgba8);

}  // namespace game
