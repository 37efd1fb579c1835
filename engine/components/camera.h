#pragma once
// The "Camera" component: an orthographic camera placed by its object's transform. Its settings
// are scene fields; gfx() gives the renderer's camera with the transform and screen size applied.
// Point conversions follow engine/gfx/screen.h (pixels from the bottom left, y up).
#include <memory>
#include <vector>

#include "common/math.h"
#include "engine/components/layer_mask.h"
#include "engine/core/component.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"

namespace engine {
class Scene;
}

namespace engine::components {

/// The tag of the scene's main camera.
inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera final : public Component {
 public:
  ~Camera() override;

  bool enabled = true;                          ///< a disabled camera draws nothing
  float orthographicSize = 5;                   ///< half the view height, world units
  float aspect = 0;                             ///< width / height; 0: from the pixel size
  float nearClipPlane = 0.3f;                   ///< world units in front of the camera
  float farClipPlane = 1000;                    ///< world units in front of the camera
  int depth = 0;                                ///< lower depth draws first
  LayerMask cullingMask;                        ///< layers it draws (default every layer)
  ClearFlags clearFlags = ClearFlags::SolidColor;
  ColorRGBA backgroundColor{0.19f, 0.30f, 0.47f, 1};
  std::shared_ptr<Texture> targetTexture;       ///< null: the screen
  Vec2 targetSize{0, 0};                        ///< pixels; > 0: a render target of this size is made at creation
  Vec2 fillArea{0, 0};                          ///< world area the view stays within and fills (engine::Camera)

  /// The first active, enabled camera (in enabling order) whose object is tagged "MainCamera"; null when none.
  static Camera* main();
  /// The same within one scene.
  static Camera* main(const Scene& scene);
  /// Every active, enabled camera of the scene, sorted by depth (stable).
  static std::vector<Camera*> allCameras(const Scene& scene);

  /// Size of the screen in pixels, shared by every camera (the render system keeps it current).
  static void setScreenSize(PixelSize size);
  static PixelSize screenSize();

  /// True when the camera is enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// The renderer's camera with this component's settings, placement and the screen size.
  engine::Camera& gfx();
  /// Pixel size of what it draws into.
  PixelSize pixelSize() { return gfx().pixelSize(); }

  Vec3 worldToScreenPoint(Vec3 world) { return gfx().worldToScreenPoint(world); }
  /// z is the distance in front of the camera.
  Vec3 screenToWorldPoint(Vec3 screen) { return gfx().screenToWorldPoint(screen); }
  Vec3 worldToViewportPoint(Vec3 world) { return gfx().worldToViewportPoint(world); }
  /// z is the distance in front of the camera.
  Vec3 viewportToWorldPoint(Vec3 viewport) { return gfx().viewportToWorldPoint(viewport); }
  Vec3 screenToViewportPoint(Vec3 screen) { return gfx().screenToViewportPoint(screen); }
  Vec3 viewportToScreenPoint(Vec3 viewport) { return gfx().viewportToScreenPoint(viewport); }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(ComponentInfo& info);

 private:
  engine::Camera camera_;
  bool listed_ = false;
};

}  // namespace engine::components
