#pragma once
// The utility set's functions that need the scene tree, cameras, the interface or the renderer:
// deep searches, object helpers, screen tests and the render utilities. They join the
// `GameUtils` namespace of game_utils.h.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/math.h"
#include "engine/core/game_object.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "game/util/game_utils.h"

namespace engine {
class Scene;
namespace components {
class Camera;
}
}  // namespace engine

namespace game::GameUtils {

// ---- Scene tree ----------------------------------------------------------------------------

/// Depth-first pre-order search of `start` and everything below it for the first object named
/// exactly `name` (hidden objects too); none for an empty name or a null start.
engine::GameObject* FindDeepChild(engine::GameObject* start, std::string_view name);
/// The same starting at a transform's object.
engine::GameObject* FindDeepChild(engine::Transform* start, std::string_view name);
/// As FindDeepChild, matching the tag.
engine::GameObject* FindDeepChildWithTag(engine::GameObject* start, std::string_view tag);
/// Every object at or below `start` whose tag equals `tag`, in pre-order; "*" matches every
/// object; an empty tag gives an empty list.
std::vector<engine::GameObject*> FindDeepChildrenWithTag(engine::GameObject* start, std::string_view tag);
/// The object itself or its first ancestor named `name`, or none.
engine::GameObject* FindParent(engine::GameObject* node, std::string_view name);
/// The first component of kind T on the object or one of its ancestors, or null.
template <typename T>
T* FindParentComponent(engine::GameObject* node) {
  return node ? node->getComponentInParent<T>() : nullptr;
}
/// Appends "!Old" to the object's name and queues it for destruction at the end of the frame.
void SafeDestroy(engine::GameObject* object);
/// True for none, for an object already being destroyed, or one whose name ends with "!Old".
bool IsDestroyed(const engine::GameObject* object);

/// Sets the given coordinates of the object's local position.
void SetLocalPosVals(engine::GameObject* node, std::optional<float> x, std::optional<float> y,
                     std::optional<float> z);
/// Sets the given coordinates of the object's scene position.
void SetWorldPosVals(engine::GameObject* node, std::optional<float> x, std::optional<float> y,
                     std::optional<float> z);
/// The rectangle's corners taken from the object's local space to scene space, as a rectangle.
Rect TransformRect(engine::GameObject* node, Rect rect);

/// Sets the (2 size + 1)^2 pixels around (x, y) (y from the bottom) to the colour; one upload.
void SetPixelArea(engine::Texture& texture, float x, float y, ColorRGBA colour, int size);
void SetPixelArea(engine::Texture& texture, Vec2 position, ColorRGBA colour, int size);

/// Sends the object's control a simulated tap: pointer enter, down, then up (which clicks a
/// button); nothing for an object without a control.
void TriggerPointerEnterDownUpEvents(engine::GameObject* object);
/// Only the pointer-down part of a tap.
void TriggerPointerDownEvent(engine::GameObject* object);
/// Only the pointer-up part of a tap.
void TriggerPointerUpEvent(engine::GameObject* object);
/// Anchors an interface panel (both anchor corners) at the camera's viewport point of a scene
/// position, so the panel sits over that point.
void PositionRectTransform(engine::GameObject* panel, Vec3 worldPosition, engine::components::Camera* camera);

// ---- Screen tests --------------------------------------------------------------------------

/// The scene's main camera (tagged "MainCamera"), or null.
engine::components::Camera* MainCamera();
/// True when the main camera's viewport point of `v` lies within 0..1 in x and y (edges included).
bool IsWorldVectorInScreen(Vec3 v);
/// True when an interface element lies over the main camera's screen point of `v`; false without
/// an event system.
bool IsWorldVectorOverGUI(Vec3 v);
/// A screen movement in scene units through an orthographic camera (null: the main camera);
/// zero without a camera.
Vec3 ScreenDeltaToWorld(Vec2 delta, engine::components::Camera* cam = nullptr);
/// The box that holds the object's enabled renderer (or its position) and its active, not
/// ignored descendants.
engine::Bounds GetHierarchyBounds(engine::GameObject* node, const std::vector<std::string>* ignoreObjPrefix = nullptr,
                                  const std::vector<std::string>* ignoreComponents = nullptr);

// ---- Render utilities ----------------------------------------------------------------------

/// OR of 1 << (layer of each name, modulo 32); a name that is no layer counts as -1 (bit 31).
int GetCullingMask(const std::vector<std::string>& layerNames);
/// One rendering of `cam` into a width x height texture (`resTx`, or a new one), limited to
/// the named layers when given. Null with the error "resTx dimensions differ from specified
/// width / height" when `resTx` has another size, or when nothing can be drawn.
std::shared_ptr<engine::Texture> RenderToTexture(engine::components::Camera& cam, int width, int height,
                                                 const std::vector<std::string>* layerNames = nullptr,
                                                 std::shared_ptr<engine::Texture> resTx = nullptr);
/// A new readable texture with the same size, name and pixels (CPU pixels are copied directly;
/// a render target is read back).
std::shared_ptr<engine::Texture> TextureToReadable(engine::Texture& texture);
/// One rendering of `cam` (null: the main camera) at screen size on black, as an opaque texture.
std::shared_ptr<engine::Texture> CaptureFrame(engine::components::Camera* cam = nullptr);

}  // namespace game::GameUtils
