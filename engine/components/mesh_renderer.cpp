/*
 * Links an object's mesh to its materials and tracks which renderers are enabled. onEnable and
 * onDisable keep a program-wide list that forEach and allRenderers filter by scene and state. The
 * first material may be shared or private to the renderer, and ownsFirst_ records which.
 */
#include "engine/components/mesh_renderer.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine::components {

void MeshFilter::describe(ComponentInfo& info) { info.field("mesh", &MeshFilter::mesh_); }

std::vector<MeshRenderer*>& MeshRenderer::listed() {
  static std::vector<MeshRenderer*> list;
  return list;
}

MeshRenderer::~MeshRenderer() { onDisable(); }

// Returns a reference, so the empty case needs a static null pointer that outlives the call.
const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
  static const std::shared_ptr<Material> none;
  return materials_.empty() ? none : materials_.front();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) materials_.push_back(std::move(material));
  else materials_.front() = std::move(material);
  // The incoming material may be shared, so the next instanceMaterial call must copy again.
  ownsFirst_ = false;
}

Material* MeshRenderer::instanceMaterial() {
  if (materials_.empty() || !materials_.front()) return nullptr;
  if (!ownsFirst_) {
    // Replaces only this renderer's entry; others holding the original see no changes made through
    // the returned pointer.
    materials_.front() = materials_.front()->copy();
    ownsFirst_ = true;
  }
  return materials_.front().get();
}

void MeshRenderer::setMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownsFirst_ = false;
}

Mesh* MeshRenderer::mesh() const {
  auto* filter = gameObject().getComponent<MeshFilter>();
  return filter ? filter->mesh() : nullptr;
}

// The result is axis-aligned, so rotation can enlarge it: extents (1, 1, 1) turned 45 degrees
// about y become about (1.414, 1, 1.414).
Bounds MeshRenderer::bounds() const {
  const Transform& t = gameObject().transform();
  Mesh* m = mesh();
  if (!m || m->vertexCount() == 0) return {t.position(), {0, 0, 0}};
  const Bounds& b = m->bounds();
  Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  // Starts inside out, so the first corner sets both limits.
  Vec3 hi{-lo.x, -lo.y, -lo.z};
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose the signs: i = 5 gives +x, -y, +z.
    const Vec3 corner{b.center.x + (i & 1 ? b.extents.x : -b.extents.x),
                      b.center.y + (i & 2 ? b.extents.y : -b.extents.y),
                      b.center.z + (i & 4 ? b.extents.z : -b.extents.z)};
    const Vec3 w = t.transformPoint(corner);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  return {{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2},
          {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2}};
}

bool MeshRenderer::isActiveAndEnabled() const { return enabled && listed_ && gameObject().activeInHierarchy(); }

// Unlike forEach, the returned copy can be walked while renderers are enabled or disabled, which
// changes the shared list.
std::vector<MeshRenderer*> MeshRenderer::allRenderers(const Scene& scene) {
  std::vector<MeshRenderer*> out;
  forEach(scene, [&](MeshRenderer& r) { out.push_back(&r); });
  return out;
}

void MeshRenderer::onEnable() {
  if (listed_) return;
  listed().push_back(this);
  listed_ = true;
}

void MeshRenderer::onDisable() {
  if (!listed_) return;
  auto& list = listed();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  listed_ = false;
}

void MeshRenderer::describe(ComponentInfo& info) {
  info.field("enabled", &MeshRenderer::enabled).field("materials", &MeshRenderer::materials_);
}

}  // namespace engine::components
