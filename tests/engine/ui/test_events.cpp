#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

using namespace engine::ui;
using uitest::box;
using uitest::canvasScene;

namespace {

/// A scene component whose operations the controls call through bindings.
struct Counter : engine::Component {
  int hits = 0;
  std::vector<float> values;
  std::vector<std::string> texts;
  void Hit() { ++hits; }
  void Value(float v) { values.push_back(v); }
  void Say(const std::string& s) { texts.push_back(s); }
  static void describe(engine::ComponentInfo& info) {
    info.operation("Hit", &Counter::Hit).operation("Value", &Counter::Value).operation("Say", &Counter::Say);
  }
};

struct Events : uitest::UiFixture {
  Events() { engine.registry().add<Counter>("Counter"); }
  Counter* counter() { return get<Counter>("Target"); }
};

const std::string kButton = R"({"type":"Image"},{"type":"Button"})";
const std::string kTarget = R"({"name":"Target","components":[{"type":"Counter"}]})";

std::string sceneWithTarget(const std::string& children) {
  std::string s = canvasScene(children);
  return s.insert(s.find(R"({"name":"EventSystem")"), kTarget + ",");
}

}  // namespace

TEST_F(Events, RaycastTakesTheTopMostVisibleTarget) {
  load(canvasScene(box("Back", 500, 500, 1080, 1920, R"({"type":"Image"})") + "," +   // full screen, not a target
                   box("A", 500, 500, 300, 300, kButton) + "," +
                   box("B", 520, 520, 300, 300, kButton, box("Label", 0, 0, 2000, 2000, R"({"type":"Text"})")) + "," +
                   box("Cover", 900, 900, 100, 100, R"({"type":"Image","fields":{"raycastTarget":true}})")));
  engine::Scene& s = engine.scene();
  EXPECT_EQ(raycast(s, {500, 500}), obj("Canvas/B"));        // later in the hierarchy is on top
  EXPECT_EQ(raycast(s, {100, 100}), nullptr);                // plain images let touches through
  EXPECT_EQ(raycast(s, {900, 900}), obj("Canvas/Cover"));    // an image marked as a target catches
  get<Image>("Canvas/Cover")->enabled = false;
  EXPECT_EQ(raycast(s, {900, 900}), nullptr);                // unless it is switched off
  auto hits = raycastAll(s, {500, 500});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].object, obj("Canvas/A"));
  obj("Canvas/B")->setActive(false);
  frame();
  EXPECT_EQ(raycast(s, {500, 500}), obj("Canvas/A"));        // hidden elements are ignored
  get<Button>("Canvas/A")->interactable = false;
  EXPECT_EQ(raycast(s, {500, 500}), obj("Canvas/A"));        // a disabled button still blocks
  EXPECT_TRUE(EventSystem::current(s)->isPointerOverUI({500, 500}));
  obj("EventSystem")->setActive(false);
  EXPECT_EQ(EventSystem::current(s), nullptr);
}

TEST_F(Events, AClickReachesOnlyTheTopMostButtonAndSelectsIt) {
  load(canvasScene(box("A", 500, 500, 300, 300, kButton) + "," + box("B", 520, 520, 300, 300, kButton)));
  int a = 0, b = 0;
  get<Button>("Canvas/A")->addListener([&] { ++a; });
  get<Button>("Canvas/B")->addListener([&] { ++b; });
  tap({500, 500});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(EventSystem::current(engine.scene())->currentSelectedGameObject(), obj("Canvas/B"));
  tap({360, 360});  // only A there
  EXPECT_EQ(a, 1);
  // Released off the button: no click.
  down({500, 500});
  move({1000, 1800});
  up({1000, 1800});
  EXPECT_EQ(b, 1);
  // Disabled: no click.
  get<Button>("Canvas/B")->interactable = false;
  tap({600, 600});
  EXPECT_EQ(b, 1);
}

TEST_F(Events, AButtonRunsItsSceneBindingThenCodeHandlersInOrder) {
  load(sceneWithTarget(box("Go", 500, 500, 300, 300,
                           R"({"type":"Image"},{"type":"Button","fields":{"onClick":[
                               {"target":{"ref":"Target"},"component":"Counter","operation":"Hit"},
                               {"target":{"ref":"Target"},"component":"Counter","operation":"Say","arg":"hello"}]}})") +
                       "," + box("Loose", 100, 100, 100, 100, kButton)));
  std::vector<std::string> order;
  get<Button>("Canvas/Go")->addListener([&] { order.push_back("code:" + std::to_string(counter()->hits)); });
  tap({500, 500});
  EXPECT_EQ(counter()->hits, 1);
  EXPECT_EQ(counter()->texts, std::vector<std::string>{"hello"});
  EXPECT_EQ(order, std::vector<std::string>{"code:1"});  // after the bindings
  get<Button>("Canvas/Go")->click();                     // a scripted click
  EXPECT_EQ(counter()->hits, 2);

  engine::log::Capture capture;
  tap({100, 100});
  EXPECT_TRUE(capture.contains("Canvas/Loose: not wired yet"));
}

TEST_F(Events, ATouchThatStartsOnAButtonIsFlaggedUntilLifted) {
  load(canvasScene(box("Back", 540, 960, 1080, 1920, R"({"type":"Image"})") + "," + box("Go", 500, 500, 300, 300, kButton)));
  down({500, 500});
  ASSERT_NE(touches.find(0), nullptr);
  EXPECT_TRUE(touches.find(0)->startedOverUI);
  EXPECT_TRUE(EventSystem::current(engine.scene())->isTouchOverUI(0));
  move({900, 1500});  // dragged off the button: still the interface's
  EXPECT_TRUE(touches.find(0)->startedOverUI);
  up({900, 1500});
  ASSERT_NE(touches.find(0), nullptr);  // the lifted frame
  EXPECT_TRUE(touches.find(0)->startedOverUI);
  frame();
  EXPECT_EQ(touches.find(0), nullptr);
  EXPECT_FALSE(EventSystem::current(engine.scene())->isTouchOverUI(0));
  // A touch on the full-screen background belongs to play; so does one that moves onto a button.
  down({900, 1500}, 1);
  move({500, 500}, 1);
  EXPECT_FALSE(touches.find(1)->startedOverUI);
}

TEST_F(Events, SliderClampsRoundsAndNotifiesOnChange) {
  load(sceneWithTarget(box("S", 540, 500, 1000, 60,
                           R"({"type":"Slider","fields":{"minValue":10,"maxValue":20,"value":50,
                               "onValueChanged":[{"target":{"ref":"Target"},"component":"Counter","operation":"Value","passValue":true}]}})")));
  auto* s = get<Slider>("Canvas/S");
  EXPECT_FLOAT_EQ(s->value, 20);  // the scene's value is clamped at start
  struct Case { float in, out; };
  for (Case c : {Case{-5, 10}, Case{15.5f, 15.5f}, Case{99, 20}, Case{std::numeric_limits<float>::quiet_NaN(), 10}}) {
    s->setValue(c.in);
    EXPECT_FLOAT_EQ(s->value, c.out) << c.in;
  }
  s->wholeNumbers = true;
  s->setValue(12.6f);
  EXPECT_FLOAT_EQ(s->value, 13);
  size_t calls = counter()->values.size();
  s->setValue(13.2f);  // rounds to the same value: no notification
  EXPECT_EQ(counter()->values.size(), calls);
  // Dragging: press at the left quarter, then far past the right end.
  s->wholeNumbers = false;
  down({40 + 250, 500});
  EXPECT_NEAR(s->value, 12.5f, 0.01f);
  move({2000, 520});
  EXPECT_FLOAT_EQ(s->value, 20);
  up({2000, 520});
  EXPECT_FLOAT_EQ(counter()->values.back(), 20);
}

TEST_F(Events, ScrollViewDragsWithInertiaThatCanBeStopped) {
  // A 400-tall view over 2000-tall content with a button inside.
  load(canvasScene(box("View", 540, 960, 800, 400, R"({"type":"ScrollView","fields":{"content":{"ref":"./Content"}}})",
                       R"({"name":"Content","components":[{"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[0,2000]}}],
                           "children":[)" + box("Item", 400, 1900, 300, 150, kButton) + "]}")));
  auto* view = get<ScrollView>("Canvas/View");
  auto* content = get<RectTransform>("Canvas/View/Content");
  int clicks = 0;
  get<Button>("Canvas/View/Content/Item")->addListener([&] { ++clicks; });
  // Item centre on screen: view top is 1160; item 100 below the content top.
  down({540, 1060});
  for (int i = 1; i <= 5; ++i) move({540, 1060.0f + 40 * i});
  up({540, 1260});
  EXPECT_EQ(clicks, 0);  // a drag is not a click
  EXPECT_GT(view->velocity().y, 100);
  EXPECT_GT(content->anchoredPosition.y, 200);  // dragged 200, and inertia carries on
  frame();
  float after = content->anchoredPosition.y;
  EXPECT_GT(after, 200);  // still moving
  view->setVelocity({0, 0});
  frame();
  frame();
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, after);
  // Inertia dies out on its own and never carries the content past its end.
  view->setVelocity({0, 50000});
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_FLOAT_EQ(view->velocity().y, 0);
  EXPECT_NEAR(content->anchoredPosition.y, 1600, 1e-2f);  // 2000 - 400
  EXPECT_NEAR(view->normalizedPosition().y, 1, 1e-4f);
  // A plain tap on the item clicks it.
  view->setNormalizedPosition({0, 0});
  frame();
  tap({540, 1060});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Events, TheWheelScrollsTheViewUnderThePointerUnlessSomethingCoversIt) {
  // A 400-tall view over 2000-tall content; a panel covers the view's right half.
  load(canvasScene(box("View", 540, 960, 800, 400, R"({"type":"ScrollView","fields":{"content":{"ref":"./Content"}}})",
                       R"({"name":"Content","components":[{"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[0,2000]}}],
                           "children":[)" + box("Item", 400, 1900, 300, 150, kButton) + "]}") +
                   "," + box("Cover", 840, 960, 400, 400, R"({"type":"Image","fields":{"raycastTarget":true}})")));
  auto* content = get<RectTransform>("Canvas/View/Content");
  auto wheel = [&](Vec2 at, float dy) {
    touches.setWheel({engine::WheelEvent{.position = at, .delta = {0, dy}}});
    frame();
    touches.setWheel({});
  };
  wheel({340, 1060}, -2);  // two notches down, over the item inside the view
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 120);
  wheel({840, 960}, -2);   // over the cover: nothing scrolls
  wheel({540, 1500}, -2);  // outside the view
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 120);
  wheel({340, 1060}, 5);   // back up, stopped at the top edge
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
  wheel({340, 1060}, -100);  // and at the bottom edge
  EXPECT_NEAR(content->anchoredPosition.y, 1600, 1e-2f);
}

TEST_F(Events, InputFieldEditsAndCallsBothHandlers) {
  load(sceneWithTarget(box("Field", 540, 960, 800, 120,
                           R"({"type":"Image"},{"type":"InputField","fields":{"characterLimit":6,
                               "onValueChanged":[{"target":{"ref":"Target"},"component":"Counter","operation":"Say","passValue":true}],
                               "onEndEdit":[{"target":{"ref":"Target"},"component":"Counter","operation":"Hit"}]}})",
                           box("Text", 400, 60, 760, 100, R"({"type":"Text"})")) +
                       "," + box("Elsewhere", 100, 100, 100, 100, kButton)));
  auto* f = get<InputField>("Canvas/Field");
  std::vector<std::string> ended;
  f->addEndEditListener([&](const std::string& s) { ended.push_back(s); });
  frame({}, "ignored");  // not focused
  EXPECT_EQ(f->text, "");
  tap({540, 960});
  ASSERT_TRUE(f->isFocused());
  frame({}, "slme");
  press("Left");
  press("Left");
  frame({}, "i");
  EXPECT_EQ(f->text, "slime");
  frame({}, "\xD7\xA9!!");  // a Hebrew letter, then the limit cuts the rest
  EXPECT_EQ(f->text, "sli\xD7\xA9me");
  press("Backspace");
  EXPECT_EQ(f->text, "slime");
  EXPECT_EQ(get<engine::ui::Text>("Canvas/Field/Text")->text, "slime");
  EXPECT_EQ(counter()->texts.back(), "slime");
  EXPECT_EQ(counter()->texts.size(), 4u);  // one per frame that edited
  press("Enter");
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(counter()->hits, 1);
  EXPECT_EQ(ended, std::vector<std::string>{"slime"});
  // A tap puts the caret at the nearest letter (the centred text's middle here); editing ends
  // also when another element is pressed.
  tap({540, 960});
  frame({}, "s");
  EXPECT_EQ(f->text, "slisme");
  tap({100, 100});
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended.back(), "slisme");
  EXPECT_EQ(counter()->hits, 2);
  // Left of the text: before the first letter; the limit of 6 code points holds.
  tap({165, 960});
  EXPECT_EQ(f->caret(), 0u);
  press("Delete");
  frame({}, "xy");
  EXPECT_EQ(f->text, "xlisme");
}

TEST_F(Events, AHigherSortOrderCanvasIsOnTop) {
  // Two canvases: the first in the file sorts above the second.
  load(R"({"objects":[
    {"name":"Top","components":[{"type":"Canvas","fields":{"sortOrder":5}},{"type":"RectTransform"}],"children":[)" +
       box("A", 500, 500, 300, 300, kButton) + R"(]},
    {"name":"Bottom","components":[{"type":"Canvas","fields":{"sortOrder":0}},{"type":"RectTransform"}],"children":[)" +
       box("B", 500, 500, 300, 300, kButton) + R"(]},
    {"name":"EventSystem","components":[{"type":"EventSystem"}]}]})");
  EXPECT_EQ(raycast(engine.scene(), {500, 500}), obj("Top/A"));
  get<engine::ui::Canvas>("Bottom")->sortOrder = 9;
  EXPECT_EQ(raycast(engine.scene(), {500, 500}), obj("Bottom/B"));
}
