#pragma once
// The "Light" component: a point or directional light placed by its object's transform (a
// directional light shines along its object's local +z).
#include <vector>

#include "engine/components/layer_mask.h"
#include "engine/core/component.h"
#include "engine/gfx/camera.h"

namespace engine {
class Scene;
}

namespace engine::components {

class Light final : public Component {
 public:
  ~Light() override;

  bool enabled = true;                          ///< a disabled light lights nothing
  LightType type = LightType::Directional;      ///< scene field "type": "Directional" or "Point"
  ColorRGBA color{1, 1, 1, 1};
  float intensity = 1;                          ///< multiplies the colour
  float range = 10;                             ///< world units (point lights)
  LayerMask cullingMask;                        ///< layers it lights

  /// The renderer's light with the object's world placement.
  engine::Light gfx() const;
  bool isActiveAndEnabled() const;

  /// Every active, enabled light of the scene, in enabling order.
  static std::vector<Light*> allLights(const Scene& scene);

  void onEnable() override;
  void onDisable() override;

  static void describe(ComponentInfo& info);

 private:
  bool listed_ = false;
};

}  // namespace engine::components
