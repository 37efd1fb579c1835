#pragma once
// One embedded object of the slime: a scene object tied to a fixed random point of one grid
// triangle, placed from a body position buffer every frame.
#include <cstdint>
#include <span>
#include <vector>

#include "common/math.h"
#include "engine/core/object_id.h"
#include "engine/core/random.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
}

namespace game {

/// Where one object goes this frame, worked out from the body without touching the scene.
struct ChildPose {
  Vec3 position;        // local position under the object's parent
  Quat rotation;        // local rotation; set only when `turned`
  bool turned = false;  // the tilt changed since it was last set
};

class ChildSlime {
 public:
  /// Ties `go` to `vertex` of a grid with `xmax` columns: scales it by scale x 0.8..1, draws its
  /// point in the triangle, its depth offset and its turn about the view axis.
  ChildSlime(engine::GameObject& go, int vertex, int xmax, float scale, bool allow3dRotation,
             engine::Random& random);

  /// Places the object from `verts` (body positions, used as scene positions). `parentInverse`
  /// takes scene points into the object's parent space (identity for a parent at the origin).
  void Update(engine::Scene& scene, std::span<const Vec3> verts, const float* parentInverse = nullptr);
  /// The object's pose from `verts` (as Update places it), remembering a new tilt in lastA/lastB;
  /// touches no scene object.
  ChildPose Pose(std::span<const Vec3> verts, const float* parentInverse = nullptr);
  /// Sets a pose on the instance's transform.
  static void Apply(engine::Transform& transform, const ChildPose& pose);
  /// The object's scene position from `verts` (no side effects).
  Vec3 PlaceFrom(std::span<const Vec3> verts) const;
  /// The local rotation of a tilt (a, b in degrees): Euler (b, b, a) for a "3D" object, else
  /// (0, clamp(b, -20, 20), clamp(a, -20, 20)).
  static Quat TiltRotation(float a, float b, bool is3D);
  /// Destroys the instance (at the end of the frame) and forgets it.
  void Destroy(engine::Scene& scene);

  engine::ObjectId go;          // the instance; empty after Destroy
  int v = 0;                    // anchor vertex P1
  int p2IndexDelta = 1;         // offset from v to P2: 1 or xmax
  int p3IndexDelta = 0;         // offset from v to P3: xmax + 1
  float rPart1 = 1, rPart2 = 0, rPart3 = 0;  // barycentric weights of P1, P2, P3
  float zdelta = 0;             // depth offset, -0.05..0
  float zrotation = 0;          // initial turn about the view axis, degrees
  bool allow3dRotation = false; // tilts with the surface
  bool is3D = false;            // the instance's name contains "3D": full tilt
  float lastA = -1000, lastB = -1000;  // tilt angles last applied (a turn is set only on change)
};

/// Places a list of embedded objects each frame in one batched pass over their transforms, which
/// are resolved once (again only when the list is replaced or any object was destroyed).
/// Allocates only when the list grows.
class ChildPlacer {
 public:
  /// Places every object of `children` from `verts` (body positions); `parentInverse` (column-major
  /// 4x4, null for identity) takes scene points into the objects' parent space.
  void Place(engine::Scene& scene, std::vector<ChildSlime>& children, std::span<const Vec3> verts,
             const float* parentInverse);

 private:
  void Resolve(engine::Scene& scene, const std::vector<ChildSlime>& children);

  std::vector<engine::Transform*> transforms_;  // by child; null for a gone object
  const ChildSlime* resolvedFor_ = nullptr;     // the list the transforms belong to
  std::uint64_t resolvedAt_ = 0;                // the scene's destroyed count then
};

}  // namespace game
