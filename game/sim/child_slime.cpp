#include "game/sim/child_slime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace game {
namespace {

// The engine's Euler order (z, then x, then y: qy qx qz) written out, with one sine and cosine
// per half angle; the per-object tilt runs for every object every frame.
Quat EulerQuat(float xDeg, float yDeg, float zDeg) {
  constexpr float kHalf = 3.14159265358979f / 360.f;
  const float sx = std::sin(xDeg * kHalf), cx = std::cos(xDeg * kHalf);
  const float sy = std::sin(yDeg * kHalf), cy = std::cos(yDeg * kHalf);
  const float sz = std::sin(zDeg * kHalf), cz = std::cos(zDeg * kHalf);
  const float px = sx * cz, py = -sx * sz, pz = cx * sz, pw = cx * cz;  // qx qz
  return {cy * px + sy * pz, cy * py + sy * pw, cy * pz - sy * px, cy * pw - sy * py};
}

}  // namespace

Quat ChildSlime::TiltRotation(float a, float b, bool is3D) {
  return is3D ? EulerQuat(b, b, a) : EulerQuat(0, std::clamp(b, -20.f, 20.f), std::clamp(a, -20.f, 20.f));
}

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

void ChildSlime::Update(engine::Scene& scene, std::span<const Vec3> verts, const float* m) {
  engine::GameObject* obj = scene.resolve(go);
  if (!obj) return;
  Vec3 p = PlaceFrom(verts);
  if (m) {  // column-major 4x4
    p = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  engine::Transform& t = obj->transform();
  t.setLocalPosition(p);
  if (allow3dRotation) {
    const Vec3 p1 = verts[v], p2 = verts[v + p2IndexDelta], p3 = verts[v + p3IndexDelta];
    const float a = std::clamp((p2.z - p1.z) * 500.f, -360.f, 360.f);
    const float b = std::clamp((p3.z - p1.z) * 500.f, -360.f, 360.f);
    if (a == lastA && b == lastB) return;  // the same turn as last frame
    lastA = a;
    lastB = b;
    t.setLocalRotation(TiltRotation(a, b, is3D));
  }
}

void ChildSlime::Destroy(engine::Scene& scene) {
  if (engine::GameObject* obj = scene.resolve(go)) scene.destroy(obj);
  go = {};
}

}  // namespace game
