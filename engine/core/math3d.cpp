/*
 * Builds, combines, applies and undoes quaternion rotations, and converts them to and from Euler
 * degrees. fromEuler multiplies three angleAxis results; toEuler reads the angles back from matrix
 * entries worked out from the quaternion. Those matrix formulas, like the conjugate used as the
 * inverse, hold only for unit quaternions.
 */
#include "engine/core/math3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360.0f; this step turns that
  // into 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

Quat operator*(const Quat& q, const Quat& r) {
  return {q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y,
          q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x,
          q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w,
          q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
}

Vec3 rotate(const Quat& q, Vec3 v) {
  // v + 2w (u x v) + 2 u x (u x v), u the vector part.
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

Quat inverse(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat angleAxis(float degrees, Vec3 axis) {
  Vec3 n = normalized(axis);
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat fromEuler(Vec3 d) {
  // About z first, then x, then y: q = qy * qx * qz.
  return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 toEuler(const Quat& q) {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m00 = 1 - 2 * (yy + zz), m02 = 2 * (xz + wy);
  float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
  float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
  // Rounding can push -m12 just past 1, where asin would give NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Near x = 90 or -90 the y and z turns share one axis, so y takes both: (90, 50, 20) comes
    // back as (90, 30, 0).
    y = std::atan2(-m20, m00);
    z = 0;
  }
  return {wrapDegrees(x * kRadToDeg), wrapDegrees(y * kRadToDeg), wrapDegrees(z * kRadToDeg)};
}

}  // namespace engine
