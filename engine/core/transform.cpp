/*
 * Derives world placement by walking up the parent chain on every call. Only local values are
 * stored, so moving a parent moves its children with nothing to refresh. The world setters convert
 * into the parent's space before storing; at a root, local and world are the same.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/game_object.h"
#include "engine/core/math3d.h"

namespace engine {
namespace {

glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::localEulerAngles() const { return toEuler(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 degrees) { localRotation_ = fromEuler(degrees); }

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat world) {
  const Transform* p = parent();
  // World rotation is parent * local, so the parent's inverse has to go on the left.
  localRotation_ = p ? inverse(p->rotation()) * world : world;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? scale(p->lossyScale(), localScale_) : localScale_;
}

glm::mat4 Transform::localMatrix() const {
  // glm's quaternion constructor takes w first.
  glm::quat q(localRotation_.w, localRotation_.x, localRotation_.y, localRotation_.z);
  // Points are scaled, then rotated, then moved: unrotated, with scale 2 and position (5, 0, 0),
  // the point (1, 0, 0) lands at (7, 0, 0).
  glm::mat4 m = glm::translate(glm::mat4(1.0f), toGlm(localPosition_)) * glm::mat4_cast(q);
  return glm::scale(m, toGlm(localScale_));
}

glm::mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Needs a non-zero scale on each axis up the chain, or the matrix has no inverse.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(Vec3 local) const {
  return fromGlm(glm::vec3(localToWorldMatrix() * glm::vec4(toGlm(local), 1.0f)));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return fromGlm(glm::vec3(worldToLocalMatrix() * glm::vec4(toGlm(world), 1.0f)));
}

Vec3 Transform::transformDirection(Vec3 local) const { return rotate(rotation(), local); }

// The delta is rotated but not scaled, so its length is in world units even under a scaled parent.
void Transform::translateLocal(Vec3 delta) { setPosition(position() + transformDirection(delta)); }

void Transform::rotateLocal(Vec3 degrees) { localRotation_ = localRotation_ * fromEuler(degrees); }

}  // namespace engine
