#pragma once
// "DemoGrid": the demo scene's touchable sheet. It builds a flat grid mesh into its object's
// MeshFilter (a lit material with `texture` when the MeshRenderer has none) and dents it under
// every held touch; released dents spring back. A touch going down plays the object's first
// AudioSource, when it has one.
#include <memory>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"

namespace engine::components {

class DemoGrid final : public Component {
 public:
  int columns = 40;                    ///< cells across
  int rows = 72;                       ///< cells down
  float width = 5;                     ///< world units
  float height = 9;                    ///< world units
  std::shared_ptr<Texture> texture;    ///< main texture of the material made when the renderer has none
  float dentRadius = 0.8f;             ///< world units
  float dentDepth = 0.9f;              ///< world units, pushed away from the camera
  float springBack = 6;                ///< per second: how fast the sheet returns to its target shape

  /// How far the vertex nearest to a local point is pushed in now (0 when none is near).
  float depthAt(Vec2 local) const;

  void onCreate() override;
  void update() override;

  static void describe(ComponentInfo& info);

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<Vec3> rest_;
  std::vector<Vec3> current_;
};

}  // namespace engine::components
