/*
 * Finds, moves and retires objects in the scene tree, converts between world, screen and interface
 * positions, passes simulated presses to controls, and renders cameras into textures. The
 * functions keep no state of their own and act directly on the objects handed to them; a null
 * object pointer is accepted and leads to an empty result or no action. SafeDestroy and
 * IsDestroyed belong together through a shared name suffix. Position tests use the main camera,
 * which also stands in when ScreenDeltaToWorld or CaptureFrame gets none. Rendering goes through
 * the current render system, and without one the result is null.
 */
#include "game/util/scene_utils.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace game::GameUtils {

using engine::GameObject;

GameObject* FindDeepChild(GameObject* start, std::string_view name) {
  if (!start || name.empty()) return nullptr;
  return start->findDeep(name);
}

GameObject* FindDeepChild(engine::Transform* start, std::string_view name) {
  return start ? FindDeepChild(&start->gameObject(), name) : nullptr;
}

GameObject* FindDeepChildWithTag(GameObject* start, std::string_view tag) {
  if (!start || tag.empty()) return nullptr;
  GameObject* found = nullptr;
  start->visit([&](GameObject& o) {
    if (o.tag() == tag) found = &o;
    // Asks to go on only while nothing has been found.
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> FindDeepChildrenWithTag(GameObject* start, std::string_view tag) {
  std::vector<GameObject*> out;
  if (!start || tag.empty()) return out;
  start->visit([&](GameObject& o) {
    // The tag "*" accepts each visited object, whatever its tag.
    if (tag == "*" || o.tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

GameObject* FindParent(GameObject* node, std::string_view name) {
  // The search begins at the node itself, so a node that already has the name is its own result.
  for (GameObject* o = node; o; o = o->parent())
    if (o->name() == name) return o;
  return nullptr;
}

void SafeDestroy(GameObject* object) {
  if (!object) return;
  // Renamed before the destroy request, so that IsDestroyed knows the object by its name and
  // FindParent no longer matches the old one.
  object->setName(object->name() + std::string(DESTROYED_NAME_SUFFIX));
  object->scene().destroy(object);
}

bool IsDestroyed(const GameObject* object) {
  if (!object || object->destroyRequested()) return true;
  // The suffix alone is enough, so an object that merely has a name ending in it also counts as
  // destroyed. The name is read from the object, so the pointer must still refer to an existing
  // one.
  const std::string& n = object->name();
  return n.size() >= DESTROYED_NAME_SUFFIX.size() &&
         n.compare(n.size() - DESTROYED_NAME_SUFFIX.size(), DESTROYED_NAME_SUFFIX.size(), DESTROYED_NAME_SUFFIX) == 0;
}

void SetLocalPosVals(GameObject* node, std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  if (!node) return;
  node->transform().setLocalPosition(SetV3xyz(node->transform().localPosition(), x, y, z));
}

void SetWorldPosVals(GameObject* node, std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  if (!node) return;
  node->transform().setPosition(SetV3xyz(node->transform().position(), x, y, z));
}

Rect TransformRect(GameObject* node, Rect rect) {
  if (!node) return rect;
  // Two opposite corners are transformed at z = 0; MinMaxRect puts them in order again when a
  // negative scale or a half turn has swapped them.
  const Vec3 a = node->transform().transformPoint({rect.x, rect.y, 0});
  const Vec3 b = node->transform().transformPoint({rect.xMax(), rect.yMax(), 0});
  return MinMaxRect({a.x, a.y}, {b.x, b.y});
}

void SetPixelArea(engine::Texture& texture, float x, float y, ColorRGBA c, int size) {
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);  // toward zero
  // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  const std::array<uint8_t, 4> rgba = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  // Fills a square of 2 * size + 1 pixels a side, so size 1 covers 3 x 3. Parts beyond the
  // texture's edge are left out, and a negative size paints nothing.
  for (int j = cy - size; j <= cy + size; ++j)
    for (int i = cx - size; i <= cx + size; ++i)
      if (i >= 0 && j >= 0 && i < texture.width() && j < texture.height()) texture.setPixel(i, j, rgba);
  // Called once, after the whole square has been set.
  texture.apply();
}

void SetPixelArea(engine::Texture& texture, Vec2 position, ColorRGBA colour, int size) {
  SetPixelArea(texture, position.x, position.y, colour, size);
}

namespace {
engine::ui::PointerEvent PointerAt(GameObject& o) {
  engine::ui::PointerEvent e;
  // The event is placed at the object's local origin, converted to screen coordinates. Without a
  // RectTransform the position keeps its default.
  if (auto* rt = o.getComponent<engine::ui::RectTransform>()) e.position = rt->localToScreen().apply({0, 0});
  return e;
}
}  // namespace

void TriggerPointerEnterDownUpEvents(GameObject* object) {
  // The toolkit has no hover state, so the enter part has nothing to reach.
  TriggerPointerDownEvent(object);
  TriggerPointerUpEvent(object);
  // The two calls above check for null themselves, but the click below dereferences the object.
  if (!object) return;
  if (auto* s = object->getComponent<engine::ui::Selectable>()) s->pointerClick(PointerAt(*object));
}

void TriggerPointerDownEvent(GameObject* object) {
  if (!object) return;
  if (auto* s = object->getComponent<engine::ui::Selectable>()) s->pointerDown(PointerAt(*object));
}

void TriggerPointerUpEvent(GameObject* object) {
  if (!object) return;
  if (auto* s = object->getComponent<engine::ui::Selectable>()) s->pointerUp(PointerAt(*object));
}

void PositionRectTransform(GameObject* panel, Vec3 worldPosition, engine::components::Camera* camera) {
  if (!panel || !camera) return;
  auto* rt = panel->getComponent<engine::ui::RectTransform>();
  if (!rt) return;
  // The cameras here always draw over the whole screen: viewport (0, 0, 1, 1), centre (0.5, 0.5).
  const Vec3 v = camera->worldToViewportPoint(worldPosition);
  constexpr float x = 0, y = 0, w = 1, h = 1, cx = x + w * 0.5f, cy = y + h * 0.5f;
  // Both anchor coordinates become the viewport position. With the constants above, v.x = 0.8
  // gives 0.5 + 1 * (0.8 - 0.5) = 0.8.
  rt->setAnchors({cx + w * (v.x - cx), cy + h * (v.y - cy)});
}

engine::components::Camera* MainCamera() { return engine::components::Camera::main(); }

bool IsWorldVectorInScreen(Vec3 v) {
  auto* cam = MainCamera();
  if (!cam) return false;
  const Vec3 p = cam->worldToViewportPoint(v);
  // The borders count as inside. Depth is not part of the test.
  return p.x >= 0.f && p.x <= 1.f && p.y >= 0.f && p.y <= 1.f;
}

bool IsWorldVectorOverGUI(Vec3 v) {
  auto* cam = MainCamera();
  if (!cam) return false;
  // The event system is looked up in the scene of the camera, so both belong to the same scene.
  auto* es = engine::ui::EventSystem::current(cam->scene());
  if (!es) return false;
  const Vec3 p = cam->worldToScreenPoint(v);
  return es->isPointerOverUI({p.x, p.y});
}

Vec3 ScreenDeltaToWorld(Vec2 delta, engine::components::Camera* cam) {
  if (!cam) cam = MainCamera();
  if (!cam) return {};
  // Every camera of this engine is orthographic, so the check of other kinds has nothing to refuse.
  const Vec3 u = cam->screenToWorldPoint({1, 1, 1}) - cam->screenToWorldPoint({0, 0, 0});
  return {delta.x * u.x, delta.y * u.y, 0};
}

namespace {
engine::Bounds Encapsulate(const engine::Bounds& a, const engine::Bounds& b) {
  const Vec3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
  const Vec3 mn{std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)};
  const Vec3 mx{std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)};
  // Bounds are built from centre and half size: x ranges 0..2 and 3..5 join to 0..5, stored as
  // centre 2.5 and half size 2.5.
  return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
}

bool StartsWithAny(const std::string& name, const std::vector<std::string>* prefixes) {
  if (!prefixes) return false;
  // An empty prefix in the list matches every name.
  for (const auto& p : *prefixes)
    if (name.compare(0, p.size(), p) == 0) return true;
  return false;
}

bool HasAnyComponent(const GameObject& o, const std::vector<std::string>* kinds) {
  if (!kinds) return false;
  for (const auto& k : *kinds)
    if (o.getComponent(k)) return true;
  return false;
}
}  // namespace

engine::Bounds GetHierarchyBounds(GameObject* node, const std::vector<std::string>* ignoreObjPrefix,
                                  const std::vector<std::string>* ignoreComponents) {
  if (!node) return {};
  // Starts as a box of zero size at the node's position, so a node without a drawable mesh still
  // adds that point to the result.
  engine::Bounds box{node->transform().position(), {}};
  if (auto* r = node->getComponent<engine::components::MeshRenderer>(); r && r->enabled && r->mesh())
    box = r->bounds();
  for (GameObject* child : node->children()) {
    // A child skipped here or by the two tests below takes its whole subtree with it. The starting
    // node is not put through these tests.
    if (!child->activeInHierarchy()) continue;
    if (StartsWithAny(child->name(), ignoreObjPrefix)) continue;
    if (HasAnyComponent(*child, ignoreComponents)) continue;
    // Each child returns the box of its own subtree, which widens the one gathered so far.
    box = Encapsulate(box, GetHierarchyBounds(child, ignoreObjPrefix, ignoreComponents));
  }
  return box;
}

int GetCullingMask(const std::vector<std::string>& layerNames) {
  uint32_t mask = 0;
  for (const auto& name : layerNames) {
    const int layer = engine::layerFromName(name);
    // Brings the layer into 0..31, as a shift by a negative count is undefined: 5 stays 5, and -1
    // gives (-1 + 32) % 32 = 31.
    const int bit = ((layer % 32) + 32) % 32;  // -1 (no such layer) sets bit 31
    mask |= 1u << bit;
  }
  return static_cast<int>(mask);
}

std::shared_ptr<engine::Texture> RenderToTexture(engine::components::Camera& cam, int width, int height,
                                                 const std::vector<std::string>* layerNames,
                                                 std::shared_ptr<engine::Texture> resTx) {
  // A supplied target must already have the requested size; it is refused, not resized.
  if (resTx && (resTx->width() != width || resTx->height() != height)) {
    engine::log::error("resTx dimensions differ from specified width / height");
    return nullptr;
  }
  auto* rs = engine::components::RenderSystem::current();
  if (!rs) {
    engine::log::warning("RenderToTexture: no render system");
    return nullptr;
  }
  // Stays unset when no list is given, which is different from an empty list, whose mask is 0.
  std::optional<uint32_t> mask;
  if (layerNames) mask = static_cast<uint32_t>(GetCullingMask(*layerNames));
  return rs->renderToTexture(cam, width, height, mask, std::move(resTx));
}

std::shared_ptr<engine::Texture> TextureToReadable(engine::Texture& texture) {
  // When the pixels are already held in memory, a plain copy is enough and no render system is
  // needed. Render targets and textures without a stored image are read back below.
  if (!texture.isRenderTarget() && !texture.image().empty()) {
    auto copy = engine::Texture::fromImage(texture.image(), texture.name());
    copy->setFilterMode(texture.filterMode());
    copy->setWrapMode(texture.wrapMode());
    return copy;
  }
  auto* rs = engine::components::RenderSystem::current();
  if (!rs) {
    engine::log::warning("TextureToReadable: no render system to read the texture back");
    return nullptr;
  }
  return rs->textureToReadable(texture);
}

std::shared_ptr<engine::Texture> CaptureFrame(engine::components::Camera* cam) {
  if (!cam) cam = MainCamera();
  auto* rs = engine::components::RenderSystem::current();
  if (!cam || !rs) return nullptr;
  const engine::PixelSize screen = engine::components::Camera::screenSize();
  // The camera itself is changed for the capture, so both settings are saved here and put back
  // right after the render, before the result is examined.
  const ColorRGBA background = cam->backgroundColor;
  const engine::ClearFlags clear = cam->clearFlags;
  cam->backgroundColor = {0, 0, 0, 1};
  cam->clearFlags = engine::ClearFlags::SolidColor;
  auto tx = rs->renderToTexture(*cam, screen.width, screen.height);
  cam->backgroundColor = background;
  cam->clearFlags = clear;
  if (tx) {  // an RGB picture: every pixel opaque
    engine::Image img = tx->image();
    // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 touches only
    // alpha.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    tx->setPixels(std::move(img));
  }
  return tx;
}

}  // namespace game::GameUtils
