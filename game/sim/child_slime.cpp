#include "game/sim/child_slime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace game {
namespace {

// A sine and cosine of half an angle in degrees.
struct HalfTurn {
  float s, c;
  explicit HalfTurn(float deg) {
    constexpr float kHalf = 3.14159265358979f / 360.f;
    s = std::sin(deg * kHalf);
    c = std::cos(deg * kHalf);
  }
};

// The engine's Euler order (z, then x, then y: qy qx qz) written out from the half angles; a
// tilt repeats an angle or has a zero one, so each distinct angle is taken once.
Quat EulerQuat(HalfTurn x, HalfTurn y, HalfTurn z) {
  const float px = x.s * z.c, py = -x.s * z.s, pz = x.c * z.s, pw = x.c * z.c;  // qx qz
  return {y.c * px + y.s * pz, y.c * py + y.s * pw, y.c * pz - y.s * px, y.c * pw - y.s * py};
}

// The tilt's Euler angles (x, y, z in degrees) for turns a, b: (b, b, a) for a "3D" object,
// else (0, clamp(b, -20, 20), clamp(a, -20, 20)).
Quat Tilt(float a, float b, bool is3D) {
  const HalfTurn ha(a), hb(b);
  return is3D ? EulerQuat(hb, hb, ha) : EulerQuat(HalfTurn(0.f), hb, ha);
}

float TiltX(float a, bool is3D) { return is3D ? a : std::clamp(a, -20.f, 20.f); }

}  // namespace

Quat ChildSlime::TiltRotation(float a, float b, bool is3D) { return Tilt(TiltX(a, is3D), TiltX(b, is3D), is3D); }

ChildSlime::ChildSlime(engine::GameObject& obj, int vertex, int xmax, float scale, bool allow3d,
                       engine::Random& random) {
  go = obj.id();
  engine::Transform& t = obj.transform();
  t.setLocalScale(t.localScale() * (scale * random.range(0.8f, 1.f)));
  v = vertex;
  const float u1 = random.range(0.f, 1.f), u2 = random.range(0.f, 1.f);
  const float su = std::sqrt(u1);
  rPart1 = 1.f - su;
  rPart2 = su * (1.f - u2);
  rPart3 = su * u2;
  p2IndexDelta = random.range(0, 2) == 0 ? xmax : 1;
  p3IndexDelta = xmax + 1;
  zdelta = -random.range(0.f, 0.05f);
  zrotation = random.range(0.f, 360.f);
  allow3dRotation = allow3d;
  is3D = obj.name().find("3D") != std::string::npos;
  t.setLocalEulerAngles({0, 0, zrotation});
}

Vec3 ChildSlime::PlaceFrom(std::span<const Vec3> verts) const {
  const Vec3 p1 = verts[v], p2 = verts[v + p2IndexDelta], p3 = verts[v + p3IndexDelta];
  return {rPart1 * p1.x + rPart2 * p2.x + rPart3 * p3.x, rPart1 * p1.y + rPart2 * p2.y + rPart3 * p3.y,
          zdelta + (rPart1 * p1.z + rPart2 * p2.z + rPart3 * p3.z) - 0.2f};
}

ChildPose ChildSlime::Pose(std::span<const Vec3> verts, const float* m) {
  ChildPose pose;
  Vec3 p = PlaceFrom(verts);
  if (m) {  // column-major 4x4
    p = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  pose.position = p;
  if (!allow3dRotation) return pose;
  const float p1 = verts[v].z;
  const float a = TiltX(std::clamp((verts[v + p2IndexDelta].z - p1) * 500.f, -360.f, 360.f), is3D);
  const float b = TiltX(std::clamp((verts[v + p3IndexDelta].z - p1) * 500.f, -360.f, 360.f), is3D);
  if (a == lastA && b == lastB) return pose;  // the same turn as when last set
  lastA = a;
  lastB = b;
  pose.rotation = Tilt(a, b, is3D);
  pose.turned = true;
  return pose;
}

void ChildSlime::Apply(engine::Transform& t, const ChildPose& pose) {
  t.setLocalPosition(pose.position);
  if (pose.turned) t.setLocalRotation(pose.rotation);
}

void ChildSlime::Update(engine::Scene& scene, std::span<const Vec3> verts, const float* m) {
  if (engine::GameObject* obj = scene.resolve(go)) Apply(obj->transform(), Pose(verts, m));
}

void ChildPlacer::Place(engine::Scene& scene, std::vector<ChildSlime>& children, std::span<const Vec3> verts,
                        const float* parentInverse) {
  Resolve(scene, children);
  for (size_t i = 0; i < children.size(); ++i) {
    const ChildPose pose = children[i].Pose(verts, parentInverse);
    if (engine::Transform* t = transforms_[i]) ChildSlime::Apply(*t, pose);
  }
}

void ChildPlacer::Resolve(engine::Scene& scene, const std::vector<ChildSlime>& list) {
  // A list replaced, shrunk, or any object destroyed: resolve every handle again.
  if (list.data() != resolvedFor_ || scene.destroyedCount() != resolvedAt_ || list.size() < transforms_.size())
    transforms_.clear();
  resolvedFor_ = list.data();
  resolvedAt_ = scene.destroyedCount();
  if (transforms_.capacity() < list.capacity()) transforms_.reserve(list.capacity());
  for (size_t i = transforms_.size(); i < list.size(); ++i) {
    engine::GameObject* obj = scene.resolve(list[i].go);
    transforms_.push_back(obj ? &obj->transform() : nullptr);
  }
}

void ChildSlime::Destroy(engine::Scene& scene) {
  if (engine::GameObject* obj = scene.resolve(go)) scene.destroy(obj);
  go = {};
}

}  // namespace game
