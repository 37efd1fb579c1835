/*
 * Checks the helpers that search, tag, destroy, measure and click scene objects, along with the
 * tilt of an embedded object. The search and tag tests share one small tree whose names repeat at
 * different depths, so that a wrong visiting order finds the wrong object. Each test that needs a
 * scene builds its own engine, and the objects belong to that engine's scene. Several cases pin
 * what happens on missing input: a null object, an unknown name or layer, no renderer or no
 * camera.
 */
#include "game/util/scene_utils.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace game {
namespace {

using engine::GameObject;

// root
//   a ("X")
//     a1 ("Y")
//   b ("Y")
//     b1 ("X")
//   c ("")
struct Tree {
  // Members are initialised in the order they are declared, so the engine must come first and each
  // parent before its children. The searches also rely on siblings being visited in the order they
  // are created here.
  engine::Engine eng;
  GameObject* root = eng.scene().createObject("root");
  GameObject* a = eng.scene().createObject("X", root);
  GameObject* a1 = eng.scene().createObject("Y", a);
  GameObject* b = eng.scene().createObject("Y", root);
  GameObject* b1 = eng.scene().createObject("X", b);
  GameObject* c = eng.scene().createObject("", root);
};

// The name "Y" tells the orders apart: a search level by level would meet b before a1, while
// pre-order finishes a's subtree first.
TEST(SceneUtils, FindDeepChildSearchesInPreOrder) {
  Tree t;
  t.a->setActive(false);  // hidden objects are found too
  struct Case { GameObject* start; const char* name; GameObject* want; } cases[] = {
      {t.root, "root", t.root},  // the start itself
      {t.root, "X", t.a},        // a parent before its child, an earlier sibling first
      {t.root, "Y", t.a1},       // an earlier sibling's whole subtree before a later sibling
      {t.b, "X", t.b1},
      {t.root, "Z", nullptr},
      {t.root, "", nullptr},     // even though an object has the empty name
      {nullptr, "X", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(GameUtils::FindDeepChild(c.start, c.name), c.want) << c.name;
}

TEST(SceneUtils, TagsParentsAndDestroyMarks) {
  Tree t;
  t.a1->setTag("Bead");
  t.b1->setTag("Bead");
  EXPECT_EQ(GameUtils::FindDeepChildWithTag(t.root, "Bead"), t.a1);
  EXPECT_EQ(GameUtils::FindDeepChildrenWithTag(t.root, "Bead"), (std::vector<GameObject*>{t.a1, t.b1}));
  const auto all = GameUtils::FindDeepChildrenWithTag(t.root, "*");
  // The star matches every object whatever its tag: the root and its five descendants, with the
  // start first.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all.front(), t.root);
  EXPECT_TRUE(GameUtils::FindDeepChildrenWithTag(t.root, "").empty());
  EXPECT_EQ(GameUtils::FindParent(t.b1, "Y"), t.b);
  // The climb begins at the object itself, so b1 matches its own name before a is ever a question;
  // a lies on another branch.
  EXPECT_EQ(GameUtils::FindParent(t.b1, "X"), t.b1);
  EXPECT_EQ(GameUtils::FindParent(t.b1, "nope"), nullptr);

  EXPECT_FALSE(GameUtils::IsDestroyed(t.c));
  // The rename takes effect at once, so a search by the old name no longer finds the object, while
  // the pointer can still be read during this frame.
  GameUtils::SafeDestroy(t.c);
  EXPECT_TRUE(GameUtils::IsDestroyed(t.c));  // in the same frame, before the engine destroys it
  EXPECT_EQ(t.c->name(), "!Old");
  EXPECT_TRUE(GameUtils::IsDestroyed(nullptr));
}

// Each name sets one bit: Default is bit 0 and UI bit 5, so both give 33. An unknown name sets bit
// 31 rather than nothing, which keeps it distinct from an empty list. The comparison is unsigned
// because bit 31 is the sign of a 32-bit int.
TEST(SceneUtils, CullingMask) {
  struct Case { std::vector<std::string> names; uint32_t want; } cases[] = {
      {{"Default"}, 1u},
      {{}, 0u},
      {{"NoSuchLayer"}, 1u << 31},
      {{"Default", "UI"}, 1u | (1u << 5)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(GameUtils::GetCullingMask(c.names)), c.want) << c.names.size();
}

// With nothing to measure, the box shrinks to a point at the object's own place. The position is
// away from the origin so that a default box would not pass.
TEST(SceneUtils, HierarchyBoundsWithoutRenderersIsThePosition) {
  Tree t;
  t.root->transform().setLocalPosition({1, 2, 3});
  t.a->setActive(false);
  t.b->setActive(false);
  t.c->setActive(false);
  const engine::Bounds b = GameUtils::GetHierarchyBounds(t.root);
  EXPECT_EQ(b.center, (Vec3{1, 2, 3}));
  EXPECT_EQ(b.extents, (Vec3{}));
}

// No camera is made here, so the test relies on none being left current by tests that ran earlier
// in the same process.
TEST(SceneUtils, ScreenTestsWithoutACameraAreFalse) {
  EXPECT_FALSE(GameUtils::IsWorldVectorInScreen({0, 0, 0}));
  EXPECT_FALSE(GameUtils::IsWorldVectorOverGUI({0, 0, 0}));
  EXPECT_EQ(GameUtils::ScreenDeltaToWorld({3, 4}), (Vec3{}));
}

}  // namespace
}  // namespace game

#include "engine/core/math3d.h"
#include "game/sim/child_slime.h"

namespace game {
namespace {

// In the flat case `b` turns about y and `a` about z, each limited to 20 degrees either way: 300
// and 90 both become 20. In the 3D case there is no limit, and `b` turns about x as well as y, so
// 120 and -200 give (-200, -200, 120).
TEST(ChildSlime, TiltMatchesTheEnginesEulerOrder) {
  struct Case { float a, b; bool is3D; Vec3 euler; } cases[] = {
      {0, 0, false, {0, 0, 0}},        {15, -7, false, {0, -7, 15}},   {300, 90, false, {0, 20, 20}},
      {-45, -300, false, {0, -20, -20}}, {120, -200, true, {-200, -200, 120}}, {0, 0, true, {0, 0, 0}}};
  for (const Case& c : cases) {
    const Quat got = ChildSlime::TiltRotation(c.a, c.b, c.is3D);
    const Quat want = engine::fromEuler(c.euler);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared: 1 means equal, whichever sign came out.
    const float d = std::abs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w);
    EXPECT_NEAR(d, 1.f, 1e-5f) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace game

#include "engine/ui/controls.h"

namespace game {
namespace {

// The click comes from the full enter, down and up sequence, so the count stays at 1 after the
// separate down and up. The last two calls expect only that an object without a control, and null,
// are accepted.
TEST(SceneUtils, SimulatedTapClicksAButtonOnce) {
  engine::Engine eng;
  GameObject* o = eng.scene().createObject("Button");
  auto* button = o->addComponent<engine::ui::Button>();
  int clicks = 0;
  button->addListener([&] { ++clicks; });
  GameUtils::TriggerPointerEnterDownUpEvents(o);
  EXPECT_EQ(clicks, 1);
  GameUtils::TriggerPointerDownEvent(o);
  GameUtils::TriggerPointerUpEvent(o);
  EXPECT_EQ(clicks, 1) << "down and up alone do not click";
  GameUtils::TriggerPointerEnterDownUpEvents(eng.scene().createObject("Plain"));  // no control: nothing
  GameUtils::TriggerPointerEnterDownUpEvents(nullptr);
}

}  // namespace
}  // namespace game
