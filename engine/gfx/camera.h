#pragma once
// Orthographic cameras and lights as plain data. See engine/gfx/screen.h for the screen,
// viewport and world conventions the conversions use.
#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>

#include "common/math.h"
#include "engine/gfx/screen.h"
#include "engine/gfx/texture.h"

namespace engine {

/// What a camera clears before drawing.
enum class ClearFlags { SolidColor, DepthOnly, Nothing };

/// Every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct Camera {
  Vec3 position{0, 0, -10};                        ///< world units
  Quat rotation{};                                 ///< looks along its local +z
  float orthographicSize = 5;                      ///< half the view height, world units
  float aspect = 0;                                ///< width / height; 0: from the pixel size
  float nearClipPlane = 0.3f;                      ///< world units in front of the camera
  float farClipPlane = 1000;                       ///< world units in front of the camera
  uint32_t cullingMask = kAllLayers;               ///< bit n set: layer n is drawn
  ClearFlags clearFlags = ClearFlags::SolidColor;
  ColorRGBA backgroundColor{0.19f, 0.30f, 0.47f, 1};
  std::shared_ptr<Texture> targetTexture;          ///< nullptr: the screen
  int depth = 0;                                   ///< cameras with lower depth draw first
  PixelSize screen{1080, 1920};                    ///< screen pixels; the renderer refreshes it
  /// World width x height, centred on the camera's axis, that the view stays within (0 x 0: no
  /// limit): the view narrows to fill it at any aspect, and on a screen whose long side lies
  /// across the area's it turns a quarter, as a phone turned sideways.
  Vec2 fillArea{};

  /// Pixel size of what it draws into (target texture, else the screen).
  PixelSize pixelSize() const;
  /// Width / height actually used.
  float effectiveAspect() const;
  /// Unit vectors of the camera's axes in world space.
  Vec3 forward() const;
  Vec3 up() const;
  Vec3 right() const;

  /// Half the view height actually shown, world units (orthographicSize narrowed to fillArea).
  float viewHalfHeight() const;
  /// The camera's rotation with the quarter turn fillArea may ask for.
  Quat viewRotation() const;

  /// World to GL eye space (a right-handed space looking along -z).
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  /// Screen point (pixels, z = distance in front of the camera) of a world point.
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// World point at a screen point; z is the distance in front of the camera.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// Viewport point (0..1, z = distance) of a world point.
  Vec3 worldToViewportPoint(Vec3 world) const;
  /// World point at a viewport point; z is the distance in front of the camera.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 screenToViewportPoint(Vec3 screen) const;
  Vec3 viewportToScreenPoint(Vec3 viewport) const;
};

/// Kinds of light.
enum class LightType { Directional, Point };

struct Light {
  LightType type = LightType::Directional;
  Vec3 position{};                   ///< world units (point lights)
  Quat rotation{};                   ///< a directional light shines along its local +z
  ColorRGBA color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;                  ///< world units (point lights)
  uint32_t cullingMask = kAllLayers; ///< layers it lights
};

/// Rotates a vector by a quaternion.
Vec3 rotate(Quat q, Vec3 v);
/// Quaternion from Euler angles in degrees, applied z, then x, then y.
Quat quatFromEuler(Vec3 degrees);
/// Model matrix from position, rotation and scale.
glm::mat4 trs(Vec3 position, Quat rotation = {}, Vec3 scale = {1, 1, 1});

}  // namespace engine
