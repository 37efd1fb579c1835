#pragma once
// Rotation helpers over the shared Quat and Vec3 (angles in degrees, Euler order Z, then X, then Y).
#include "common/math.h"

namespace engine {

/// q * r: first r, then q.
Quat operator*(const Quat& q, const Quat& r);
/// The vector rotated by q.
Vec3 rotate(const Quat& q, Vec3 v);
/// The inverse rotation (q is expected to be of unit length).
Quat inverse(const Quat& q);
/// The rotation by Euler angles in degrees: about z, then x, then y.
Quat fromEuler(Vec3 degrees);
/// Euler angles in degrees (each 0..360) of a rotation; the inverse of fromEuler.
Vec3 toEuler(const Quat& q);
/// The rotation by angle degrees about an axis.
Quat angleAxis(float degrees, Vec3 axis);
/// Component-wise product.
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace engine
