#pragma once
// Controls: Button, Slider, InputField and ScrollView. Each takes pointer events from the event
// system (event_system.h); scene bindings (engine/core/binding.h) and handlers added in code are
// called in that order when a control fires.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"

namespace engine {
class Keyboard;
}

namespace engine::ui {

class Graphic;
class RectTransform;
class Text;

/// A pointer event handed to controls; positions in screen pixels.
struct PointerEvent {
  int touchIndex = 0;
  Vec2 position;       // current, pixels
  Vec2 pressPosition;  // where it went down, pixels
  Vec2 delta;          // movement since the last event, pixels
};

/// Visual state of a selectable control.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

/// Base of interactive controls: interactable flag and the colour set tinted into a graphic.
class Selectable : public Component {
 public:
  bool interactable = true;
  ObjectId targetGraphic;                  // graphic tinted by state (default: this object's own)
  ColorRGBA normalColor{1, 1, 1, 1};
  ColorRGBA highlightedColor{0.97f, 0.97f, 0.99f, 1};
  ColorRGBA pressedColor{0.80f, 0.78f, 0.86f, 1};
  ColorRGBA disabledColor{0.78f, 0.78f, 0.80f, 0.5f};

  /// The state shown now.
  SelectionState state() const;
  /// Sets interactable (Unity-style name used by game code).
  void setInteractable(bool on) { interactable = on; }
  /// The graphic the state colours apply to (targetGraphic, else this object's Graphic), or null.
  Graphic* graphic() const;
  /// Applies the state colour to the graphic (called by the event system every frame).
  void applyTint();

  // Pointer calls from the event system.
  virtual void pointerDown(const PointerEvent&) {}
  virtual void pointerUp(const PointerEvent&) {}
  virtual void pointerClick(const PointerEvent&) {}
  void setPressed(bool pressed) { pressed_ = pressed; }
  void setHighlighted(bool on) { highlighted_ = on; }
  bool pressed() const { return pressed_; }

 protected:
  static void describeSelectable(ComponentInfo& info);

 private:
  bool pressed_ = false;
  bool highlighted_ = false;
};

/// A button: bindings, then code handlers, in order, on click.
class Button : public Selectable {
 public:
  std::vector<Binding> onClick;        // from the scene
  std::vector<Binding> onPointerDown;  // press and release (hold-to-act buttons)
  std::vector<Binding> onPointerUp;

  /// Adds a handler called after the bindings; returns its handle.
  int addListener(std::function<void()> handler);
  /// Removes one handler added in code.
  void removeListener(int handle);
  /// Removes every handler added in code (scene bindings stay).
  void removeAllListeners();
  /// Fires the click as a press would (nothing when not interactable). A button with neither
  /// bindings nor handlers logs "<path>: not wired yet".
  void click();
  /// Scene-callable click ("Click").
  void Click() { click(); }

  void pointerClick(const PointerEvent&) override { click(); }
  void pointerDown(const PointerEvent&) override;
  void pointerUp(const PointerEvent&) override;
  static void describe(ComponentInfo& info);

 private:
  std::vector<std::pair<int, std::function<void()>>> handlers_;
  int nextHandle_ = 1;
};

/// A horizontal slider: value clamped to [minValue, maxValue], optionally whole numbers.
/// Its fill (anchorMax.x) and handle (anchors x) rectangles follow the value.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;                      // kept clamped (and rounded when wholeNumbers)
  bool wholeNumbers = false;
  ObjectId fillRect;                    // stretched from the left to the value
  ObjectId handleRect;                  // placed at the value
  std::vector<Binding> onValueChanged;  // passValue bindings get the new value (float)

  /// Sets the value (clamped, rounded); notifies when it changed.
  void setValue(float v);
  /// Sets the value without notifying.
  void setValueWithoutNotify(float v);
  /// Scene-callable setter ("SetValue").
  void SetValue(float v) { setValue(v); }
  /// Value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float t) { setValue(minValue + t * (maxValue - minValue)); }
  /// Adds a handler of the new value; returns its handle.
  int addListener(std::function<void(float)> handler);
  void removeAllListeners() { handlers_.clear(); }

  /// Moves the value to the pointer (press and drag).
  void pointerDown(const PointerEvent& e) override { dragTo(e.position); }
  void drag(const PointerEvent& e) { dragTo(e.position); }
  /// Places the fill and handle for the value (called by layout).
  void updateVisuals();

  void start() override { setValueWithoutNotify(value); }
  static void describe(ComponentInfo& info);

 private:
  void dragTo(Vec2 screen);
  float clampValue(float v) const;
  std::vector<std::pair<int, std::function<void(float)>>> handlers_;
  int nextHandle_ = 1;
};

/// A one-line text entry field fed by the keyboard's typed text, with a caret.
class InputField : public Selectable {
 public:
  std::string text;                     // UTF-8
  int characterLimit = 0;               // code points; 0: no limit
  ObjectId textComponent;               // the Text showing the value (default: first Text below)
  ObjectId placeholder;                 // shown while the value is empty
  std::vector<Binding> onValueChanged;  // passValue bindings get the text
  std::vector<Binding> onEndEdit;       // passValue bindings get the text
  ColorRGBA caretColor{0.490f, 0.392f, 0.886f, 1};
  float caretWidth = 4;                 // reference units

  /// Sets the text (cut at the limit); notifies value-changed when it changed.
  void setText(std::string s);
  void setTextWithoutNotify(std::string s);
  /// Starts editing (caret at the end).
  void activate();
  /// Ends editing and calls the end-edit handlers (nothing when not editing).
  void deactivate();
  bool isFocused() const { return focused_; }
  /// Caret position, code points from the start.
  size_t caret() const { return caret_; }
  void setCaret(size_t index);
  /// Applies one frame of typing: text inserted at the caret, then Backspace, Delete, Left,
  /// Right, Home, End; Enter or Return ends editing.
  void processKeys(const Keyboard& keys, std::string_view typed);
  /// Code handlers.
  int addValueChangedListener(std::function<void(const std::string&)> handler);
  int addEndEditListener(std::function<void(const std::string&)> handler);
  /// The Text that shows the value, or null.
  Text* textElement() const;

  void pointerClick(const PointerEvent& e) override;
  void update() override;
  static void describe(ComponentInfo& info);

 private:
  void changed();
  std::vector<std::function<void(const std::string&)>> changedHandlers_, endHandlers_;
  bool focused_ = false;
  size_t caret_ = 0;
  float blink_ = 0;
  friend class UiRenderer;
};

/// A scrolling viewport over a content rectangle: drag, inertia and clipping.
class ScrollView : public Component {
 public:
  ObjectId content;                 // the RectTransform that moves (default: first child)
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float dragThreshold = 12;         // pixels before a press inside becomes a drag
  float wheelStep = 60;             // reference units the content moves per wheel notch
  bool clipContent = true;          // scissor the content to the view's rectangle
  /// Called when the content moved, with the position as a scroll bar reports it (x 0 at the
  /// left edge, y 1 with the top edge shown and 0 at the bottom), passValue bindings as a Vec2.
  std::vector<Binding> onValueChanged;

  /// Content velocity, reference units per second.
  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  /// Stops any inertia.
  void stopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }
  /// Content scroll position 0..1 (0: top / left edge shown).
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);

  void beginDrag(const PointerEvent& e);
  void drag(const PointerEvent& e);
  void endDrag(const PointerEvent& e);
  /// Moves the content by wheel notches (y > 0 toward the top; a horizontal-only view takes
  /// y as well), clamped to its edges.
  void scroll(Vec2 notches);
  /// Inertia and clamping; run every frame.
  void update() override;
  /// Advances inertia by dt seconds (update uses the frame time).
  void step(float dt);

  RectTransform* contentRect() const;
  static void describe(ComponentInfo& info);

 private:
  void clampContent();
  void notifyIfMoved();
  Vec2 velocity_;
  std::optional<Vec2> lastNotified_;
  bool dragging_ = false;
  Vec2 dragStartContent_;
  Vec2 dragStartPointer_;
  Vec2 lastDragDelta_;
  float lastDragTime_ = 0;
};

}  // namespace engine::ui
