#pragma once
// The placement of one scene object: local position, rotation and scale relative to its parent.
#include <glm/mat4x4.hpp>

#include "common/math.h"

namespace engine {

class GameObject;

/// Local and world placement of its object; the hierarchy itself lives on GameObject.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  /// Local rotation as Euler angles in degrees.
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  /// World position (parent chain applied).
  Vec3 position() const;
  void setPosition(Vec3 world);
  /// World rotation.
  Quat rotation() const;
  void setRotation(Quat world);
  /// World scale ignoring rotation skew (product of the local scales).
  Vec3 lossyScale() const;

  /// Local-to-world matrix (column-major, glm).
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  /// Matrix of this transform relative to its parent.
  glm::mat4 localMatrix() const;

  /// A local point in world space, and back.
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  /// A local direction in world space (rotation only).
  Vec3 transformDirection(Vec3 local) const;

  /// The object's own axes in world space.
  Vec3 right() const { return transformDirection({1, 0, 0}); }
  Vec3 up() const { return transformDirection({0, 1, 0}); }
  Vec3 forward() const { return transformDirection({0, 0, 1}); }

  /// Moves by a displacement along the object's own axes.
  void translateLocal(Vec3 delta);
  /// Rotates about the object's own axes by Euler angles in degrees.
  void rotateLocal(Vec3 degrees);

  GameObject& gameObject() const { return *owner_; }
  /// The parent's transform, or null at a root.
  Transform* parent() const;

 private:
  GameObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
