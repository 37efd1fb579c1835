/*
 * Converts points between world, viewport (0 to 1 across the view) and pixels, and builds the
 * matching view and orthographic projection matrices. Both routes take their extents from
 * viewHalfHeight and their orientation from viewRotation, so drawn images and converted points
 * agree when a fill area shrinks or turns the view.
 */
#include "engine/gfx/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {
glm::quat toGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }
Vec3 fromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
}  // namespace

Vec3 rotate(Quat q, Vec3 v) { return fromGlm(toGlm(q) * toGlm(v)); }

Quat quatFromEuler(Vec3 d) {
  const float k = 3.14159265358979f / 180.0f;
  glm::quat qx = glm::angleAxis(d.x * k, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(d.y * k, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(d.z * k, glm::vec3(0, 0, 1));
  // Applied to a vector right to left: z first, then x, then y. Another order gives a different
  // rotation for the same angles.
  glm::quat q = qy * qx * qz;
  return {q.x, q.y, q.z, q.w};
}

glm::mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), toGlm(position));
  m = m * glm::mat4_cast(toGlm(rotation));
  return glm::scale(m, toGlm(scale));
}

PixelSize Camera::pixelSize() const {
  if (targetTexture) return {targetTexture->width(), targetTexture->height()};
  return screen;
}

float Camera::effectiveAspect() const {
  if (aspect > 0) return aspect;
  PixelSize s = pixelSize();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

namespace {
// Whether the view turns a quarter to lay the fill area's long side along the screen's.
bool turnsForFill(Vec2 area, float aspect) {
  // True only when one is wider than tall and the other taller than wide; a square screen or area
  // never turns the view.
  return area.x > 0 && area.y > 0 && (aspect > 1) != (area.x > area.y) && aspect != 1 && area.x != area.y;
}
}  // namespace

float Camera::viewHalfHeight() const {
  if (fillArea.x <= 0 || fillArea.y <= 0) return orthographicSize;
  const float a = effectiveAspect();
  const bool turned = turnsForFill(fillArea, a);
  const float across = turned ? fillArea.y : fillArea.x;  // world extent along the screen's width
  const float along = turned ? fillArea.x : fillArea.y;
  // The smallest limit wins, so the view never reaches past the area. With area 16 x 9, aspect 0.5
  // and orthographicSize 10 the view turns: along gives 8, across gives 9, so the half height is 8
  // and the view covers 8 x 16.
  return std::min({orthographicSize, along * 0.5f, across * 0.5f / a});
}

Quat Camera::viewRotation() const {
  if (!turnsForFill(fillArea, effectiveAspect())) return rotation;
  // A quarter turn in radians; multiplying on the right turns about the camera's own z axis, so
  // the viewing direction stays the same.
  const glm::quat turned = toGlm(rotation) * glm::angleAxis(1.57079632679f, glm::vec3(0, 0, 1));
  return {turned.x, turned.y, turned.z, turned.w};
}

Vec3 Camera::forward() const { return rotate(rotation, {0, 0, 1}); }
Vec3 Camera::up() const { return rotate(rotation, {0, 1, 0}); }
Vec3 Camera::right() const { return rotate(rotation, {1, 0, 0}); }

glm::mat4 Camera::viewMatrix() const {
  // Inverse of the camera's placement, then z flipped: its +z forward becomes GL's -z.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), toGlm(position)) * glm::mat4_cast(toGlm(viewRotation()));
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  const float h = viewHalfHeight();
  const float w = h * effectiveAspect();
  return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const Quat r = viewRotation();
  // The conjugate undoes the rotation only for a unit quaternion.
  Vec3 local = rotate({-r.x, -r.y, -r.z, r.w}, world - position);
  const float h = viewHalfHeight();
  const float w = h * effectiveAspect();
  // With h = 5 and aspect 2, w is 10, so local x = 5 gives 0.75. z stays a world distance along
  // the viewing direction, which viewportToWorldPoint needs to get the point back.
  return {(local.x / w + 1) * 0.5f, (local.y / h + 1) * 0.5f, local.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 vp) const {
  const float h = viewHalfHeight();
  const float w = h * effectiveAspect();
  Vec3 local{(vp.x * 2 - 1) * w, (vp.y * 2 - 1) * h, vp.z};
  return position + rotate(viewRotation(), local);
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
  PixelSize px = pixelSize();
  // A zero-sized target yields 0 instead of a division by zero.
  return {px.width > 0 ? s.x / px.width : 0, px.height > 0 ? s.y / px.height : 0, s.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
  PixelSize px = pixelSize();
  return {v.x * px.width, v.y * px.height, v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }
Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

}  // namespace engine
