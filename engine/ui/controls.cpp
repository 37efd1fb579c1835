/*
 * Runs the interactive controls: colour state, clicks, value changes, text editing and scrolling.
 * Pointer events, typed keys and direct calls change a control's own fields, which are clamped
 * first where there is a range or limit; scene bindings are then invoked, followed by handlers
 * added in code. Slider and InputField split their setters so that a value can be stored without
 * notifying. ScrollView instead compares its position once per update and reports the difference.
 * Visuals are pulled from the fields later, by applyTint, updateVisuals or update, so a field
 * written directly still shows.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/keyboard.h"
#include "engine/services/services.h"
#include "engine/text/utf8.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace engine::ui {

// ---- Selectable ------------------------------------------------------------------------------

SelectionState Selectable::state() const {
  // The order is the priority: a disabled control looks disabled even while held, and a press
  // hides the highlight.
  if (!interactable) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (highlighted_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

// The own Graphic is a fallback only for an unset or unresolvable targetGraphic. A target that
// resolves but has no Graphic gives null, and applyTint then does nothing.
Graphic* Selectable::graphic() const {
  if (targetGraphic)
    if (GameObject* o = gameObject().scene().resolve(targetGraphic)) return o->getComponent<Graphic>();
  return gameObject().getComponent<Graphic>();
}

// Reads the state afresh on each call, so a change to interactable, the press flag or a colour
// needs no notification to show up.
void Selectable::applyTint() {
  Graphic* g = graphic();
  if (!g) return;
  switch (state()) {
    case SelectionState::Normal: g->setTint(normalColor); break;
    case SelectionState::Highlighted: g->setTint(highlightedColor); break;
    case SelectionState::Pressed: g->setTint(pressedColor); break;
    case SelectionState::Disabled: g->setTint(disabledColor); break;
  }
}

// Button, Slider and InputField call this first in their describe, which gives them the same base
// fields and the SetInteractable operation.
void Selectable::describeSelectable(ComponentInfo& info) {
  info.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("highlightedColor", &Selectable::highlightedColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("disabledColor", &Selectable::disabledColor)
      .operation("SetInteractable", &Selectable::setInteractable);
}

// ---- Button ----------------------------------------------------------------------------------

int Button::addListener(std::function<void()> handler) {
  // Handles count up from 1 and are not reused after a removal, so an old handle passed to
  // removeListener cannot hit a newer handler.
  handlers_.push_back({nextHandle_, std::move(handler)});
  return nextHandle_++;
}

// An unknown handle removes nothing. click() runs over a copy, so a handler removed by an earlier
// one during the same click is still called that once.
void Button::removeListener(int handle) {
  std::erase_if(handlers_, [&](auto& h) { return h.first == handle; });
}

void Button::removeAllListeners() { handlers_.clear(); }

void Button::click() {
  if (!interactable || !gameObject().activeInHierarchy()) return;
  // onPointerDown counts as wiring, so a hold-to-act button with no click action does not log on
  // each click.
  if (onClick.empty() && handlers_.empty() && onPointerDown.empty()) {
    log::infof("{}: not wired yet", gameObject().path());
    return;
  }
  Scene& s = scene();
  ObjectId self = gameObject().id();
  std::vector<Binding> bindings = onClick;  // a handler may change the list
  for (const Binding& b : bindings) invoke(s, b);
  // Copied after the bindings ran: a handler added by a binding takes part in this click, one
  // added by another handler waits for the next.
  auto handlers = handlers_;
  for (auto& h : handlers) {
    // A handler may have destroyed this button's object. Once the id no longer resolves, the
    // remaining handlers are skipped.
    if (!s.resolve(self)) break;
    h.second();
  }
}

void Button::pointerDown(const PointerEvent&) {
  if (!interactable) return;
  Scene& s = scene();
  // Copied for the same reason as in click(): a binding may change the list while it is being
  // walked.
  std::vector<Binding> bindings = onPointerDown;
  for (const Binding& b : bindings) invoke(s, b);
}

// Unlike pointerDown this does not test interactable, so an action started by the press can still
// be ended when the button was disabled during the hold.
void Button::pointerUp(const PointerEvent&) {
  Scene& s = scene();
  std::vector<Binding> bindings = onPointerUp;  // a release always reaches its handler
  for (const Binding& b : bindings) invoke(s, b);
}

void Button::describe(ComponentInfo& info) {
  describeSelectable(info);
  info.field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp)
      .operation("Click", &Button::Click);
}

// ---- Slider ----------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
  // Accepts a range given in either order.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN compares false with everything, so std::clamp would let it through; it becomes the lower
  // bound instead.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding can step outside a fractional range, so the result is clamped again to the whole
  // numbers inside it. With a range of 0.4 to 3.6, 3.6 rounds to 4 and comes back to 3.
  if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::setValueWithoutNotify(float v) { value = clampValue(v); }

void Slider::setValue(float v) {
  float nv = clampValue(v);
  // Compares after clamping and rounding, so dragging within one whole-number step or past an end
  // notifies nobody. It also ends the recursion when a handler sets the same value again.
  if (nv == value) return;
  value = nv;
  Scene& s = scene();
  for (const Binding& b : onValueChanged) invoke(s, b, Arg{value});
  auto handlers = handlers_;
  for (auto& h : handlers) h.second(value);
}

// Works for a reversed range too: minValue 10, maxValue 0 and value 7.5 give -2.5 / -10 = 0.25. An
// empty range gives 0 rather than dividing by zero.
float Slider::normalizedValue() const {
  float span = maxValue - minValue;
  if (span == 0) return 0;
  return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

int Slider::addListener(std::function<void(float)> handler) {
  handlers_.push_back({nextHandle_, std::move(handler)});
  return nextHandle_++;
}

void Slider::dragTo(Vec2 screen) {
  if (!interactable) return;
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt || rt->width() <= 0) return;
  Vec2 local = rt->screenToLocal(screen);
  // Measures from the rectangle's left edge, wherever the pivot is: with rect().x -100, width 200
  // and local.x -50 the fraction is 50 / 200 = 0.25. Beyond the ends it stays at 0 or 1.
  setNormalizedValue(std::clamp((local.x - rt->rect().x) / rt->width(), 0.0f, 1.0f));
}

void Slider::updateVisuals() {
  // value is a public field that may have been written directly, so it is brought into range here,
  // without notifying.
  value = clampValue(value);
  float t = normalizedValue();
  Scene& s = scene();
  if (GameObject* f = s.resolve(fillRect))
    if (auto* rt = f->getComponent<RectTransform>()) {
      // The fill spans the anchors from 0 to t, so it resizes with its parent without further
      // work.
      rt->anchorMin.x = 0;
      rt->anchorMax.x = t;
    }
  if (GameObject* h = s.resolve(handleRect))
    if (auto* rt = h->getComponent<RectTransform>()) {
      // Both anchors meet at t and the offset is cleared, which puts the handle's pivot
      // horizontally at the value.
      rt->anchorMin.x = rt->anchorMax.x = t;
      rt->anchoredPosition.x = 0;
    }
}

void Slider::describe(ComponentInfo& info) {
  describeSelectable(info);
  info.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .operation("SetValue", &Slider::SetValue);
}

// ---- InputField ------------------------------------------------------------------------------

namespace {
// Counts code points, not bytes, so a multi-byte character is never split: "été!" with a limit of
// 3 keeps "été", five bytes. A limit of 0 or less means no limit.
std::u32string limited(std::u32string s, int limit) {
  if (limit > 0 && s.size() > size_t(limit)) s.resize(size_t(limit));
  return s;
}
}  // namespace

void InputField::setTextWithoutNotify(std::string s) {
  text = text::encodeUtf8(limited(text::decodeUtf8(s), characterLimit));
  // Shorter text may leave the caret past the end, so it is pulled back.
  caret_ = std::min(caret_, text::decodeUtf8(text).size());
}

void InputField::setText(std::string s) {
  std::string before = text;
  setTextWithoutNotify(std::move(s));
  // Compares the text after the cut: with a limit of 3, setting "abcd" over "abc" changes nothing
  // and stays silent.
  if (text != before) changed();
}

void InputField::changed() {
  Scene& s = scene();
  // Listeners get this snapshot. If one of them calls setText, that call notifies with the new
  // text on its own, and the rest of this round still sees the old one.
  std::string value = text;
  for (const Binding& b : onValueChanged) invoke(s, b, Arg{value});
  auto handlers = changedHandlers_;
  for (auto& h : handlers) h(value);
}

// Calling this on a field already being edited is allowed and moves the caret back to the end.
void InputField::activate() {
  if (!interactable) return;
  focused_ = true;
  caret_ = text::decodeUtf8(text).size();
  blink_ = 0;
  services().softKeyboard().show();
}

void InputField::deactivate() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that calls deactivate() again returns at the guard
  // instead of ending the edit twice.
  focused_ = false;
  // Hidden before the listeners run, so an end-edit handler that activates another field leaves
  // the keyboard showing for it.
  services().softKeyboard().hide();
  Scene& s = scene();
  std::string value = text;
  for (const Binding& b : onEndEdit) invoke(s, b, Arg{value});
  auto handlers = endHandlers_;
  for (auto& h : handlers) h(value);
}

void InputField::setCaret(size_t index) { caret_ = std::min(index, text::decodeUtf8(text).size()); }

void InputField::processKeys(const Keyboard& keys, std::string_view typed) {
  if (!focused_) return;
  std::u32string cps = text::decodeUtf8(text);
  // text may have been assigned directly since the last frame, and the insert and erase positions
  // below must lie inside it.
  caret_ = std::min(caret_, cps.size());
  bool edited = false;
  for (char32_t c : text::decodeUtf8(typed)) {
    // Control characters such as tab, newline and backspace are not text; the editing keys are
    // handled below by name.
    if (c < 0x20 || c == 0x7F) continue;
    if (characterLimit > 0 && cps.size() >= size_t(characterLimit)) break;
    cps.insert(cps.begin() + std::ptrdiff_t(caret_), c);
    ++caret_;
    edited = true;
  }
  // Runs after the insertion, so a character typed in the same frame is the one removed.
  if (keys.wentDown("Backspace") && caret_ > 0) {
    cps.erase(cps.begin() + std::ptrdiff_t(caret_ - 1));
    --caret_;
    edited = true;
  }
  if (keys.wentDown("Delete") && caret_ < cps.size()) {
    cps.erase(cps.begin() + std::ptrdiff_t(caret_));
    edited = true;
  }
  if (keys.wentDown("Left") && caret_ > 0) --caret_;
  if (keys.wentDown("Right") && caret_ < cps.size()) ++caret_;
  if (keys.wentDown("Home")) caret_ = 0;
  if (keys.wentDown("End")) caret_ = cps.size();
  // One notification covers the whole frame's edits, and moving the caret alone sends none.
  if (edited) {
    text = text::encodeUtf8(cps);
    blink_ = 0;
    changed();
  }
  // Comes last, so text typed in the same frame as Enter is stored and reported as a change before
  // the end-edit listeners receive it.
  if (keys.wentDown("Enter") || keys.wentDown("KeypadEnter")) deactivate();
}

// The returned number is the handler's place in the calling order, counting from 1.
int InputField::addValueChangedListener(std::function<void(const std::string&)> handler) {
  changedHandlers_.push_back(std::move(handler));
  return int(changedHandlers_.size());
}

int InputField::addEndEditListener(std::function<void(const std::string&)> handler) {
  endHandlers_.push_back(std::move(handler));
  return int(endHandlers_.size());
}

Text* InputField::textElement() const {
  if (textComponent)
    if (GameObject* o = gameObject().scene().resolve(textComponent)) return o->getComponent<Text>();
  for (GameObject* c : gameObject().children()) {
    // Without this skip a placeholder placed first among the children would be taken for the
    // value's Text, and update() would overwrite it.
    if (placeholder && c->id() == placeholder) continue;
    if (auto* t = c->getComponent<Text>()) return t;
  }
  return nullptr;
}

void InputField::pointerClick(const PointerEvent& e) {
  // Puts the caret at the end, where it stays if any of the early returns below is taken.
  activate();
  // The caret goes to the code point nearest the tap.
  Text* t = textElement();
  text::FontSet* f = fonts();
  auto* rt = t ? t->gameObject().getComponent<RectTransform>() : nullptr;
  if (!t || !f || !rt || t->text.empty() || rt->width() <= 0) return;
  // Text is laid out at the canvas scale (the canvas's own Transform carries it).
  auto* canvas = t->gameObject().getComponentInParent<Canvas>();
  float cs = canvas ? canvas->gameObject().transform().localScale().x : 1;
  if (cs <= 0) return;
  Vec2 local = rt->screenToLocal(e.position);
  const text::TextLayout& lay = t->layoutFor(rt->width() * cs, rt->height() * cs, cs);
  auto stops = text::caretStops(t->text, t->style(cs), *f);
  // Converts the tap to layout units from the text's left edge. With local.x -30, rect().x -100,
  // scale 2 and bounds.x 20 this is 70 * 2 - 20 = 120.
  if (!stops.empty()) setCaret(text::caretIndexAt(stops, (local.x - rt->rect().x) * cs - lay.bounds.x));
}

void InputField::update() {
  blink_ += time().unscaledDeltaTime();
  if (focused_) scene().requestRedraw();  // the caret blinks
  // Pushed on each update, so a direct write to text shows without going through setText.
  if (Text* t = textElement()) t->setText(text);
  if (GameObject* p = scene().resolve(placeholder)) {
    bool show = text.empty();
    if (p->activeSelf() != show) p->setActive(show);
  }
}

void InputField::describe(ComponentInfo& info) {
  describeSelectable(info);
  info.field("text", &InputField::text)
      .field("characterLimit", &InputField::characterLimit)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder)
      .field("onValueChanged", &InputField::onValueChanged)
      .field("onEndEdit", &InputField::onEndEdit)
      .field("caretColor", &InputField::caretColor)
      .field("caretWidth", &InputField::caretWidth)
      .operation("SetText", &InputField::setText)
      .operation("Activate", &InputField::activate)
      .operation("Deactivate", &InputField::deactivate);
}

// ---- ScrollView ------------------------------------------------------------------------------

RectTransform* ScrollView::contentRect() const {
  // A content id that resolves decides the result, even when that object has no RectTransform and
  // the result is null. Otherwise the first direct child with a RectTransform is used.
  if (content)
    if (GameObject* o = gameObject().scene().resolve(content)) return o->getComponent<RectTransform>();
  for (GameObject* c : gameObject().children())
    if (auto* rt = c->getComponent<RectTransform>()) return rt;
  return nullptr;
}

namespace {

/// The content's edges against its parent's rectangle, reference units.
struct ScrollBounds {
  float left, top;         // content's left and top edges in the parent's space
  float viewLeft, viewTop; // the parent's left and top edges
  float overflowX, overflowY;  // how much larger the content is (>= 0)
};

// Computes the content's rectangle from its current fields, so the edges are right even just after
// anchoredPosition was changed. Returns false, with b left unset, when the parent has no
// RectTransform.
bool scrollBounds(RectTransform& content, ScrollBounds& b) {
  GameObject* parent = content.gameObject().parent();
  auto* prt = parent ? parent->getComponent<RectTransform>() : nullptr;
  if (!prt) return false;
  Vec2 pivot;
  Rect r = RectTransform::computeRect(content, prt->rect(), pivot);
  b.left = pivot.x + r.x;
  b.top = pivot.y + r.yMax();
  b.viewLeft = prt->rect().x;
  b.viewTop = prt->rect().yMax();
  // Content smaller than the view counts as zero overflow, which leaves clampContent a single
  // allowed position, against the top or left edge.
  b.overflowX = std::max(0.0f, r.width - prt->rect().width);
  b.overflowY = std::max(0.0f, r.height - prt->rect().height);
  return true;
}

// Drags are measured in the parent's space because it stays still while the content moves; the
// content's own space would shift under the pointer.
Vec2 parentLocal(RectTransform& content, Vec2 screen) {
  GameObject* parent = content.gameObject().parent();
  auto* prt = parent ? parent->getComponent<RectTransform>() : nullptr;
  return prt ? prt->screenToLocal(screen) : screen;
}

}  // namespace

void ScrollView::clampContent() {
  RectTransform* c = contentRect();
  ScrollBounds b;
  if (!c || !scrollBounds(*c, b)) return;
  if (vertical) {
    // y grows upward, so scrolling down raises the content's top above the view's. With a view 400
    // high and content 1000 high, the top may sit 0 to 600 above.
    float top = std::clamp(b.top, b.viewTop, b.viewTop + b.overflowY);
    if (top != b.top) {
      c->anchoredPosition.y += top - b.top;
      // Stops the axis that hit its edge, so inertia does not keep pushing against it; the other
      // axis goes on.
      velocity_.y = 0;
    }
  }
  if (horizontal) {
    // Mirrors the vertical case with the opposite sign: scrolling right moves the content's left
    // edge below viewLeft, by at most the overflow.
    float left = std::clamp(b.left, b.viewLeft - b.overflowX, b.viewLeft);
    if (left != b.left) {
      c->anchoredPosition.x += left - b.left;
      velocity_.x = 0;
    }
  }
}

Vec2 ScrollView::normalizedPosition() const {
  RectTransform* c = contentRect();
  ScrollBounds b;
  if (!c || !scrollBounds(*c, b)) return {};
  // With viewLeft -200, left -350 and overflowX 600 the result is 150 / 600 = 0.25. An axis with
  // no overflow reports 0.
  return {b.overflowX > 0 ? (b.viewLeft - b.left) / b.overflowX : 0,
          b.overflowY > 0 ? (b.top - b.viewTop) / b.overflowY : 0};
}

// Inverts normalizedPosition by adding the gap between the wanted and the present edge. Values
// outside 0..1 are not cut here; the clamp in the next step() brings the content back.
void ScrollView::setNormalizedPosition(Vec2 p) {
  RectTransform* c = contentRect();
  ScrollBounds b;
  if (!c || !scrollBounds(*c, b)) return;
  if (horizontal) c->anchoredPosition.x += (b.viewLeft - p.x * b.overflowX) - b.left;
  if (vertical) c->anchoredPosition.y += (b.viewTop + p.y * b.overflowY) - b.top;
  velocity_ = {};
}

void ScrollView::beginDrag(const PointerEvent& e) {
  RectTransform* c = contentRect();
  if (!c) return;
  dragging_ = true;
  velocity_ = {};
  dragStartContent_ = c->anchoredPosition;
  // Starts from where the press began, so the drag(e) call below also covers the distance moved
  // before the drag was recognised.
  dragStartPointer_ = parentLocal(*c, e.pressPosition);
  lastDragTime_ = float(time().realTime());
  drag(e);
}

void ScrollView::drag(const PointerEvent& e) {
  RectTransform* c = contentRect();
  if (!c || !dragging_) return;
  Vec2 d = parentLocal(*c, e.position) - dragStartPointer_;
  Vec2 before = c->anchoredPosition;
  // Recomputed from the start of the drag rather than added up per event, so errors do not build
  // up, and after overshooting an edge the content waits until the pointer has come back.
  Vec2 target = dragStartContent_;
  if (horizontal) target.x += d.x;
  if (vertical) target.y += d.y;
  c->anchoredPosition = target;
  clampContent();
  float dt = time().unscaledDeltaTime();
  if (dt > 0) {
    // Uses the movement left after clamping, so pulling against an edge builds up no speed.
    Vec2 inst = (c->anchoredPosition - before) * (1.0f / dt);
    // Smooths the speed over roughly a tenth of a second: a 0.02 s frame takes in 20% of the new
    // reading, and one of 0.1 s or more replaces the old speed.
    float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (inst - velocity_) * k;
  }
}

void ScrollView::endDrag(const PointerEvent&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollView::scroll(Vec2 notches) {
  RectTransform* c = contentRect();
  if (!c || dragging_) return;
  velocity_ = {};
  if (vertical) c->anchoredPosition.y -= notches.y * wheelStep;
  // A view that scrolls only sideways adds both wheel axes, so an ordinary vertical wheel moves it
  // too.
  if (horizontal) c->anchoredPosition.x -= (vertical ? notches.x : notches.x + notches.y) * wheelStep;
  clampContent();
  scene().requestRedraw();
}

void ScrollView::step(float dt) {
  RectTransform* c = contentRect();
  if (!c || dragging_) return;
  if (velocity_.x != 0 || velocity_.y != 0) {
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    c->anchoredPosition = c->anchoredPosition + velocity_ * dt;
    // The power makes the decay independent of frame rate: at 0.135, half a second keeps about
    // 0.37, and two such halves keep 0.135.
    float keep = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    velocity_ = velocity_ * keep;
    // Exponential decay never reaches zero, so below one unit per second the motion is ended;
    // otherwise update() would go on requesting redraws.
    if (velocity_.magnitude() < 1) velocity_ = {};
  }
  // Runs even without velocity, so content that was resized or moved from outside returns to its
  // limits.
  clampContent();
}

void ScrollView::update() {
  // Tested before step(), which can move the content and bring the velocity to zero in the same
  // call; that last movement must still be drawn.
  if (velocity_.x != 0 || velocity_.y != 0) scene().requestRedraw();  // coasting
  step(time().unscaledDeltaTime());
  notifyIfMoved();
}

void ScrollView::notifyIfMoved() {
  if (onValueChanged.empty() || !contentRect()) return;
  const Vec2 n = normalizedPosition();
  // Flips y from 0 at the top to 1 at the top, so a view scrolled a quarter of the way down
  // reports 0.75.
  const Vec2 value{n.x, 1 - n.y};
  if (lastNotified_ && lastNotified_->x == value.x && lastNotified_->y == value.y) return;
  const bool first = !lastNotified_;
  // Stored before the bindings run, so a position changed by one of them is compared with this
  // value on the next update and reported then.
  lastNotified_ = value;
  if (first) return;  // the start position is not a scroll
  Scene& s = scene();
  std::vector<Binding> bindings = onValueChanged;
  for (const Binding& b : bindings) invoke(s, b, Arg{value});
}

void ScrollView::describe(ComponentInfo& info) {
  info.field("content", &ScrollView::content)
      .field("horizontal", &ScrollView::horizontal)
      .field("vertical", &ScrollView::vertical)
      .field("inertia", &ScrollView::inertia)
      .field("decelerationRate", &ScrollView::decelerationRate)
      .field("dragThreshold", &ScrollView::dragThreshold)
      .field("wheelStep", &ScrollView::wheelStep)
      .field("clipContent", &ScrollView::clipContent)
      .field("onValueChanged", &ScrollView::onValueChanged)
      .operation("StopMovement", &ScrollView::stopMovement);
}

}  // namespace engine::ui
