#pragma once
// The event system: pointer down, up and click on the top-most raycast target under a touch,
// drags to sliders and scroll views, the current selection, and raycast queries.
//
// Raycast targets: active objects under an active Canvas whose rectangle holds the point (inside
// every clipping scroll view above them) and that carry a Graphic with raycastTarget set, or a
// Button, Slider, InputField or ScrollView. Draw order is canvas order, then pre-order of the
// hierarchy; the last drawn is on top. A hit goes to the nearest control at or above the hit
// object. A touch that goes down on a target is flagged started-over-the-interface in the touch
// layer (until it lifts), so play ignores it. Without an EventSystem component in the scene, the
// interface takes no pointer input and raycast queries report nothing.
#include <string_view>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/gfx/screen.h"

namespace engine {
class GameObject;
class Input;
class Keyboard;
class Scene;
class TouchInput;
}  // namespace engine

namespace engine::ui {

class ScrollView;
class Selectable;

/// One element under a screen point.
struct RaycastHit {
  GameObject* object = nullptr;
  int depth = 0;  // draw position; higher is on top
};

/// Every raycast target under a screen point (pixels), top-most first.
std::vector<RaycastHit> raycastAll(Scene& scene, Vec2 screen);
/// The top-most raycast target under a screen point, or null.
GameObject* raycast(Scene& scene, Vec2 screen);

/// The scene's pointer routing and current selection.
class EventSystem : public Component {
 public:
  /// The current event system of a scene (the first active one), or null.
  static EventSystem* current(Scene& scene);

  /// The control just pressed (null when none or destroyed).
  GameObject* currentSelectedGameObject() const;
  void setSelectedGameObject(GameObject* object);
  /// True when a raycast target lies under the screen point.
  bool isPointerOverUI(Vec2 screen);
  /// True when the touch with this index is pressing an interface element.
  bool isTouchOverUI(int touchIndex) const;

  /// Routes one frame of touches and keys (see processInput in ui.h).
  void process(TouchInput& touches, const Keyboard& keys, std::string_view typedText);

  static void describe(ComponentInfo& info);

 private:
  struct Pointer {
    int index = 0;
    ObjectId pressed;      // control that took the press (Selectable)
    ObjectId dragTarget;   // slider or scroll view that may take a drag
    ObjectId scrollView;   // enclosing scroll view that may steal the press
    Vec2 pressPosition;
    Vec2 lastPosition;
    bool dragging = false;
    bool scrolling = false;
  };
  void pointerDown(TouchInput& touches, int index, Vec2 position);
  void pointerMove(Pointer& p, Vec2 position);
  void pointerUp(Pointer& p, Vec2 position);
  std::vector<Pointer> pointers_;
  ObjectId selected_;
};

}  // namespace engine::ui
