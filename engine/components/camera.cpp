/*
 * Keeps a process-wide list of cameras in enabling order, answers lookups from it, and turns
 * component settings into the renderer's camera. onEnable() and onDisable() maintain the list; the
 * public enabled flag and the object's activity are tested at each lookup instead, so flipping the
 * flag needs no call. The list holds raw pointers, which is why destruction also takes a camera
 * off it.
 */
#include "engine/components/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine::components {
namespace {

std::vector<Camera*>& enabledCameras() {
  static std::vector<Camera*> list;
  return list;
}

PixelSize& sharedScreen() {
  static PixelSize size{1080, 1920};
  return size;
}

}  // namespace

Camera::~Camera() { onDisable(); }

Camera* Camera::main() {
  for (Camera* c : enabledCameras())
    if (c->isActiveAndEnabled() && c->gameObject().tag() == kMainCameraTag) return c;
  return nullptr;
}

Camera* Camera::main(const Scene& scene) {
  for (Camera* c : enabledCameras())
    if (&c->scene() == &scene && c->isActiveAndEnabled() && c->gameObject().tag() == kMainCameraTag) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(const Scene& scene) {
  std::vector<Camera*> out;
  for (Camera* c : enabledCameras())
    if (&c->scene() == &scene && c->isActiveAndEnabled()) out.push_back(c);
  // Stable, so equal depths keep enabling order: A, B, C with depths 1, 0, 1 come out as B, A, C.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::setScreenSize(PixelSize size) {
  // A size with a zero or negative side is ignored and the last good one stays.
  if (size.width > 0 && size.height > 0) sharedScreen() = size;
}

PixelSize Camera::screenSize() { return sharedScreen(); }

bool Camera::isActiveAndEnabled() const { return enabled && listed_ && gameObject().activeInHierarchy(); }

// Copies the settings afresh on each call, since the fields are public and can change without
// notice. The reference is to one member per camera, so edits to these settings made through it
// last only until the next gfx() call, which the point conversions also make.
engine::Camera& Camera::gfx() {
  const Transform& t = gameObject().transform();
  camera_.position = t.position();
  camera_.rotation = t.rotation();
  camera_.orthographicSize = orthographicSize;
  camera_.aspect = aspect;
  camera_.nearClipPlane = nearClipPlane;
  camera_.farClipPlane = farClipPlane;
  camera_.cullingMask = cullingMask.bits;
  camera_.clearFlags = clearFlags;
  camera_.backgroundColor = backgroundColor;
  camera_.targetTexture = targetTexture;
  camera_.depth = depth;
  camera_.fillArea = fillArea;
  camera_.screen = sharedScreen();
  return camera_;
}

void Camera::onCreate() {
  // A texture already assigned wins over targetSize. Fractions are cut off, so 256.7 gives 256,
  // and a side below 1 makes no target.
  if (!targetTexture && targetSize.x >= 1 && targetSize.y >= 1) {
    const int w = static_cast<int>(targetSize.x), h = static_cast<int>(targetSize.y);
    if (w > 16384 || h > 16384) {
      log::errorf("Camera '{}': target size {}x{} is too large", gameObject().path(), w, h);
      // targetTexture stays null, so the camera draws to the screen.
      return;
    }
    targetTexture = Texture::createRenderTarget(w, h, true, gameObject().name() + " target");
  }
}

void Camera::onEnable() {
  if (listed_) return;
  enabledCameras().push_back(this);
  listed_ = true;
}

void Camera::onDisable() {
  if (!listed_) return;
  auto& list = enabledCameras();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  listed_ = false;
}

void Camera::describe(ComponentInfo& info) {
  info.field("enabled", &Camera::enabled)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("aspect", &Camera::aspect)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .enumField("clearFlags", &Camera::clearFlags, {"SolidColor", "DepthOnly", "Nothing"})
      .field("backgroundColor", &Camera::backgroundColor)
      .field("targetSize", &Camera::targetSize)
      .field("fillArea", &Camera::fillArea);
}

}  // namespace engine::components
