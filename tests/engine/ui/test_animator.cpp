#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

using namespace engine::ui;

namespace {

const char* kScene = R"({"objects":[
 {"name":"Info","components":[{"type":"Animator","fields":{
   "defaultState":"Idle",
   "parameters":[{"name":"IsActive","type":"bool"},{"name":"Pop","type":"trigger"}],
   "states":[
     {"name":"Idle","loop":true,"tracks":[{"property":"scale","keys":[[0,[1,1,1]]]}]},
     {"name":"In","next":"Shown","tracks":[{"property":"scale","keys":[[0,[0,0,1]],[0.2,[1,1,1]]]}]},
     {"name":"Shown","loop":true,"tracks":[{"property":"scale","keys":[[0,[1,1,1]],[1,[1,1,1]]]}]},
     {"name":"Pop","next":"Shown","tracks":[{"property":"scale","keys":[[0,[1,1,1]],[0.1,[1.5,1.5,1]],[0.2,[1,1,1]]]}]},
     {"name":"Wait","tracks":[{"property":"scale","keys":[[0,[2,2,2]],[1,[2,2,2]]]}]}],
   "transitions":[
     {"from":"Idle","to":"In","bool":"IsActive","value":true},
     {"from":"Shown","to":"Idle","bool":"IsActive","value":false},
     {"from":"*","to":"Pop","trigger":"Pop"},
     {"from":"Wait","to":"Idle","exitTime":0.5}]}}]},
 {"name":"Hint","components":[{"type":"Animator","fields":{
   "states":[{"name":"Press","tracks":[
       {"path":"Finger","property":"scale","keys":[[0,[1,1,1]],[0.5,[1,1,0.8]],[1,[1,1,1]]]},
       {"path":"Finger","property":"position","keys":[[0,[0,0,0]],[1,[100,50,0]]]},
       {"path":"Finger/Glow","property":"active","keys":[[0,false],[0.5,true]]},
       {"path":"Finger/Glow","property":"alpha","keys":[[0,0],[1,1]]}]}]}}],
  "children":[{"name":"Finger","children":[{"name":"Glow","components":[{"type":"Image"}]}]}]}]})";

struct AnimatorTest : uitest::UiFixture {
  void SetUp() override { load(kScene); }
  Animator* info() { return get<Animator>("Info"); }
  float scaleX() { return obj("Info")->transform().localScale().x; }
  void run(float seconds) {
    for (int i = 0; i < int(seconds * 40 + 0.5f); ++i) frame();
  }
};

}  // namespace

TEST_F(AnimatorTest, BoolFlagsMoveBetweenStates) {
  EXPECT_EQ(info()->currentState(), "Idle");
  info()->SetBool("IsActive", true);
  frame();
  EXPECT_EQ(info()->currentState(), "In");
  EXPECT_LT(scaleX(), 0.5f);
  run(0.3f);
  EXPECT_EQ(info()->currentState(), "Shown");  // In ended and moved to its next state
  EXPECT_FLOAT_EQ(scaleX(), 1);
  info()->SetBool("IsActive", true);  // set every frame: stays
  run(0.5f);
  EXPECT_EQ(info()->currentState(), "Shown");
  info()->SetBool("IsActive", false);
  frame();
  EXPECT_EQ(info()->currentState(), "Idle");
}

TEST_F(AnimatorTest, TriggersFireOnceFromAnyState) {
  info()->SetTrigger("Pop");
  frame();
  EXPECT_EQ(info()->currentState(), "Pop");
  run(0.1f);
  EXPECT_GT(scaleX(), 1.3f);
  run(0.2f);
  // Pop went on to Shown, and Shown to Idle because IsActive is off; the trigger was used up.
  EXPECT_EQ(info()->currentState(), "Idle");
  // A trigger reset before the animator sees it does nothing.
  info()->SetTrigger("Pop");
  info()->ResetTrigger("Pop");
  frame();
  EXPECT_EQ(info()->currentState(), "Idle");
  // Unknown names are warnings, not state changes.
  engine::log::Capture capture;
  info()->SetTrigger("Nope");
  info()->Play("Nope");
  EXPECT_TRUE(capture.contains("no trigger 'Nope'"));
  EXPECT_TRUE(capture.contains("no state 'Nope'"));
  EXPECT_EQ(info()->currentState(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeWaitsForItsShareOfTheState) {
  info()->Play("Wait", 0, 0);
  run(0.4f);
  EXPECT_EQ(info()->currentState(), "Wait");
  run(0.2f);
  EXPECT_EQ(info()->currentState(), "Idle");
}

TEST_F(AnimatorTest, PlayFromTheStartDrivesChildrenByPath) {
  auto* hint = get<Animator>("Hint");
  engine::GameObject* finger = obj("Hint/Finger");
  engine::GameObject* glow = obj("Hint/Finger/Glow");
  hint->Play("Press", 0, 0);
  EXPECT_FALSE(glow->activeSelf());
  run(0.5f);
  EXPECT_LT(finger->transform().localScale().z, 0.9f);  // pressing
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_NEAR(finger->transform().localPosition().x, 50, 2.5f);
  run(0.6f);
  EXPECT_GE(finger->transform().localScale().z, 0.9f);
  EXPECT_FLOAT_EQ(glow->getComponent<Image>()->color.a, 1);
  hint->Play("Press", 0, 0);  // again from the start
  EXPECT_FLOAT_EQ(finger->transform().localPosition().x, 0);
  EXPECT_FALSE(glow->activeSelf());
}

// Only keys that move ask the window to redraw: a looping state on constant keys leaves it at rest.
TEST_F(AnimatorTest, AsksForRedrawsOnlyWhileKeysMove) {
  run(1.2f);  // Hint's press is over; Info loops on a constant key
  const std::uint64_t before = engine.scene().redrawRequests();
  run(0.5f);
  EXPECT_EQ(engine.scene().redrawRequests(), before);
  info()->SetBool("IsActive", true);  // In scales up
  frame();
  const std::uint64_t moving = engine.scene().redrawRequests();
  EXPECT_GT(moving, before);
  run(0.3f);  // Shown: loops on two equal keys
  const std::uint64_t shown = engine.scene().redrawRequests();
  run(0.5f);
  EXPECT_EQ(engine.scene().redrawRequests(), shown);
}
