#pragma once
// "MeshFilter" holds the mesh an object shows; "MeshRenderer" draws it with a list of materials,
// each in turn (the second over the first). Materials are shared: every renderer that loaded
// "Materials/Beads" holds the same one, which lets the render system batch them.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"

namespace engine {
class Scene;
}

namespace engine::components {

class MeshFilter final : public Component {
 public:
  /// The mesh (shared with whoever else holds it); null: nothing is drawn.
  Mesh* mesh() const { return mesh_.get(); }
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  static void describe(ComponentInfo& info);

 private:
  std::shared_ptr<Mesh> mesh_;  // scene field "mesh": a resource path ("Meshes/Beads")
};

class MeshRenderer final : public Component {
 public:
  ~MeshRenderer() override;

  bool enabled = true;  ///< a disabled renderer is not drawn

  /// The first material, or null when the list is empty.
  Material* material() const { return materials_.empty() ? nullptr : materials_.front().get(); }
  const std::shared_ptr<Material>& sharedMaterial() const;
  /// Replaces the first material (the list grows to one when empty).
  void setMaterial(std::shared_ptr<Material> material);
  /// Makes the first material this renderer's own copy (once) and gives it; null when there is none.
  Material* instanceMaterial();
  /// Every material, drawn in order.
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  void setMaterials(std::vector<std::shared_ptr<Material>> materials);

  /// The mesh of the object's MeshFilter, or null.
  Mesh* mesh() const;
  /// The mesh's box in world space (the eight corners transformed); a zero box at the object
  /// when there is no mesh.
  Bounds bounds() const;
  /// True when enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Every listed (active) renderer of the scene, in enabling order.
  static std::vector<MeshRenderer*> allRenderers(const Scene& scene);
  /// Calls f(MeshRenderer&) for each active, enabled renderer of the scene (no list is built).
  template <typename F>
  static void forEach(const Scene& scene, F&& f);

  void onEnable() override;
  void onDisable() override;

  static void describe(ComponentInfo& info);

 private:
  static std::vector<MeshRenderer*>& listed();
  std::vector<std::shared_ptr<Material>> materials_;  // scene field "materials": resource paths
  bool ownsFirst_ = false;
  bool listed_ = false;
};

template <typename F>
void MeshRenderer::forEach(const Scene& scene, F&& f) {
  for (MeshRenderer* r : listed())
    if (&r->scene() == &scene && r->isActiveAndEnabled()) f(*r);
}

}  // namespace engine::components
