/*
 * Turns a frame of touches, wheel turns and typing into presses, drags, scrolling and clicks on
 * controls. process runs it in a fixed order: drop pointers whose touch is gone, route each touch
 * through pointerDown, pointerMove and pointerUp, then the wheel, then the keys of focused fields.
 * A Pointer record is made only when a touch goes down on a target, so a touch that began
 * elsewhere is passed over until it lifts. Records keep object ids and resolve them at each use,
 * so a control destroyed during a press simply stops getting events.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/keyboard.h"
#include "engine/input/touch_input.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// Controls and scroll views count without a graphic of their own, and a control that is not
// interactable still counts, so a press on it does not fall through to what lies behind.
bool isTarget(const GameObject& o) {
  if (o.getComponent<Selectable>() || o.getComponent<ScrollView>()) return true;
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->raycastTarget && g->enabled) return true;
  return false;
}

template <typename T>
T* inParents(GameObject* o) {
  return o ? o->getComponentInParent<T>() : nullptr;
}

}  // namespace

std::vector<RaycastHit> raycastAll(Scene& scene, Vec2 screen) {
  std::vector<RaycastHit> hits;
  int depth = 0;
  for (GameObject* canvas : canvasesInOrder(scene)) {
    // Pre-order walk that skips hidden subtrees.
    std::vector<GameObject*> stack{canvas};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeSelf() || o->destroyRequested()) continue;  // destroyed at the end of the frame
      // Counts visible objects whether hit or not and runs on across canvases: if the first canvas
      // shows two objects, the second one starts at 3.
      ++depth;
      if (isTarget(*o))
        if (auto* rt = o->getComponent<RectTransform>(); rt && rt->containsScreenPoint(screen))
          hits.push_back({o, depth});
      const auto& kids = o->children();
      // The stack returns the last push first, so children go on backwards: for [a, b], b is
      // pushed before a, and a's whole subtree comes out ahead of b.
      for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
    }
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* raycast(Scene& scene, Vec2 screen) {
  auto hits = raycastAll(scene, screen);
  return hits.empty() ? nullptr : hits.front().object;
}

EventSystem* EventSystem::current(Scene& scene) {
  for (GameObject* root : scene.roots())
    if (root->activeInHierarchy())
      if (auto* es = root->getComponentInChildren<EventSystem>()) return es;
  return nullptr;
}

GameObject* EventSystem::currentSelectedGameObject() const { return scene().resolve(selected_); }

void EventSystem::setSelectedGameObject(GameObject* object) { selected_ = object ? object->id() : ObjectId{}; }

bool EventSystem::isPointerOverUI(Vec2 screen) { return raycast(scene(), screen) != nullptr; }

// Tells where the touch started, not where it is now: it stays true after the finger slides off
// the interface.
bool EventSystem::isTouchOverUI(int touchIndex) const {
  for (auto& p : pointers_)
    if (p.index == touchIndex) return true;
  return false;
}

void EventSystem::pointerDown(TouchInput& touches, int index, Vec2 position) {
  Scene& s = scene();
  GameObject* hit = raycast(s, position);
  // Pressing anywhere else ends editing of a focused field.
  Selectable* control = nullptr;
  if (hit) {
    for (GameObject* o = hit; o; o = o->parent())
      if (auto* sel = o->getComponent<Selectable>()) {
        control = sel;
        break;
      }
  }
  for (GameObject* root : s.roots())
    for (InputField* f : root->getComponentsInChildren<InputField>())
      if (f->isFocused() && f != control) f->deactivate();
  // A press on nothing leaves the selection as it was and makes no record; it has only ended field
  // editing.
  if (!hit) return;
  touches.setStartedOverUI(index);
  Pointer p;
  p.index = index;
  p.pressPosition = p.lastPosition = position;
  PointerEvent e{index, position, position, {}};
  if (control && control->interactable) {
    p.pressed = control->gameObject().id();
    control->setPressed(true);
    control->pointerDown(e);
    setSelectedGameObject(&control->gameObject());
    if (dynamic_cast<Slider*>(control)) p.dragTarget = control->gameObject().id();
  } else {
    // A plain graphic or a control that is not interactable takes no press, but the record is
    // still stored, so the touch can scroll the view around it.
    setSelectedGameObject(nullptr);
  }
  // A pressed slider keeps the movement for itself, so no scroll view is remembered that could
  // steal it.
  if (!p.dragTarget)
    if (auto* sv = inParents<ScrollView>(control ? &control->gameObject() : hit)) p.scrollView = sv->gameObject().id();
  pointers_.push_back(p);
}

void EventSystem::pointerMove(Pointer& p, Vec2 position) {
  Scene& s = scene();
  PointerEvent e{p.index, position, p.pressPosition, position - p.lastPosition};
  p.lastPosition = position;
  if (GameObject* d = s.resolve(p.dragTarget)) {
    if (auto* slider = d->getComponent<Slider>()) slider->drag(e);
    return;
  }
  auto* sv = s.resolve(p.scrollView) ? s.resolve(p.scrollView)->getComponent<ScrollView>() : nullptr;
  // Measured from the press, so slow movement adds up: with a threshold of 10, steps of 3 pixels
  // start the scroll at the fourth, at 12. Clearing pressed below then rules out a click on
  // lifting.
  if (sv && !p.scrolling && (position - p.pressPosition).magnitude() > sv->dragThreshold) {
    p.scrolling = true;
    if (GameObject* pr = s.resolve(p.pressed))
      if (auto* sel = pr->getComponent<Selectable>()) sel->setPressed(false);
    p.pressed = {};
    sv->beginDrag(e);
  }
  if (p.scrolling && sv) {
    sv->drag(e);
    return;
  }
  if (GameObject* pr = s.resolve(p.pressed)) {
    GameObject* hit = raycast(s, position);
    bool over = hit && hit->isChildOf(*pr);
    // The pressed look follows the finger off the control and back on, while the press itself is
    // kept.
    if (auto* sel = pr->getComponent<Selectable>()) sel->setPressed(over);
  }
}

void EventSystem::pointerUp(Pointer& p, Vec2 position) {
  Scene& s = scene();
  PointerEvent e{p.index, position, p.pressPosition, position - p.lastPosition};
  if (p.scrolling)
    if (GameObject* o = s.resolve(p.scrollView))
      if (auto* sv = o->getComponent<ScrollView>()) sv->endDrag(e);
  if (GameObject* pr = s.resolve(p.pressed)) {
    auto* sel = pr->getComponent<Selectable>();
    GameObject* hit = raycast(s, position);
    bool over = hit && hit->isChildOf(*pr);
    // The nearest control above the hit must be this one (a nested control takes its own clicks).
    Selectable* nearest = nullptr;
    for (GameObject* o = hit; o && !nearest; o = o->parent()) nearest = o->getComponent<Selectable>();
    if (sel) {
      sel->setPressed(false);
      sel->pointerUp(e);
      // Checked after pointerUp has run, so a control that its release handler disabled or hid
      // gets no click.
      if (over && nearest == sel && sel->interactable && pr->activeInHierarchy()) sel->pointerClick(e);
    }
  }
}

void EventSystem::process(TouchInput& touches, const Keyboard& keys, std::string_view typedText) {
  Scene& s = scene();
  // Drop pointers whose touch is gone (a cleared touch layer).
  std::erase_if(pointers_, [&](const Pointer& p) {
    if (touches.find(p.index)) return false;
    // Such a touch reports no lift, so the pressed look is undone here without a pointerUp or a
    // click.
    if (GameObject* pr = s.resolve(p.pressed))
      if (auto* sel = pr->getComponent<Selectable>()) sel->setPressed(false);
    return true;
  });
  for (const Touch& t : touches.touches()) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.index == t.index; });
    if (t.wentDown()) {
      if (it == pointers_.end()) pointerDown(touches, t.index, t.position);
      continue;
    }
    if (it == pointers_.end()) continue;
    if (t.position != it->lastPosition) pointerMove(*it, t.position);
    if (t.wentUp()) {
      // Another touch may re-use the index in this frame; find ours again after the calls.
      Pointer p = *it;
      // Erased before pointerUp, so isTouchOverUI is already false for this touch while a click
      // handler runs.
      pointers_.erase(it);
      pointerUp(p, t.position);
    }
  }
  // A wheel turn scrolls the scroll view nearest above the top-most target under the pointer
  // (a dialog's backdrop has none, so it keeps the wheel from the screen behind it).
  for (const WheelEvent& w : touches.wheel())
    if (auto* sv = inParents<ScrollView>(raycast(s, w.position))) sv->scroll(w.delta);
  // Keys come after touches, so a field that lost its focus to a press in this frame gets none of
  // the frame's typing.
  for (GameObject* root : s.roots())
    for (InputField* f : root->getComponentsInChildren<InputField>())
      if (f->isFocused()) f->processKeys(keys, typedText);
}

void EventSystem::describe(ComponentInfo&) {}

}  // namespace engine::ui
