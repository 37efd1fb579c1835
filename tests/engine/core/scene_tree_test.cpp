/*
 * Exercises the object tree: search by name and path, visibility through parents, the create,
 * enable and disable calls that follow from it, ids after destruction, world placement and copying
 * of subtrees, with short checks of layers and the random generator. Recorder components append
 * their calls to the fixture's journal through a static sink, and tests compare it with the
 * expected list. Adding a component to a visible object makes calls at once, so several tests hide
 * the object or clear the journal first.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "tests/support/scene_components.h"

using namespace engine;
using coretest::Everything;
using coretest::Recorder;

namespace {

// Placements go through rotation arithmetic in floats, so an exact comparison would fail on
// rounding.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct SceneTree : ::testing::Test {
  std::vector<std::string> journal;  // outlives the engine, whose teardown still makes calls
  Engine engine;
  Scene& scene = engine.scene();
  void SetUp() override {
    coretest::registerTestComponents(engine.registry());
    Recorder::sink = &journal;
  }
  // Clears the static pointer before the journal it refers to is destroyed.
  ~SceneTree() override { Recorder::sink = nullptr; }
};

}  // namespace

// Root{ A{ X, B#1 }, B#2, C{ X } }: the first match in pre-order wins.
TEST_F(SceneTree, DeepSearchIsPreOrderAndIncludesTheStart) {
  GameObject* root = scene.createObject("Root");
  GameObject* a = scene.createObject("A", root);
  GameObject* ax = scene.createObject("X", a);
  GameObject* ab = scene.createObject("B", a);
  scene.createObject("B", root);
  GameObject* c = scene.createObject("C", root);
  scene.createObject("X", c);
  scene.createObject("", c);
  a->setActive(false);  // hidden objects are found too

  EXPECT_EQ(root->findDeep("Root"), root);
  EXPECT_EQ(root->findDeep("B"), ab);  // earlier sibling's subtree before the later sibling
  EXPECT_EQ(root->findDeep("X"), ax);
  // The search starts at C, so the X under A, though earlier in the tree, isn't seen.
  EXPECT_EQ(c->findDeep("X"), c->child(0));
  EXPECT_EQ(root->findDeep(""), nullptr);  // even though an object has the empty name
  EXPECT_EQ(root->findDeep("Nope"), nullptr);
  EXPECT_EQ(scene.find("B"), ab);
  EXPECT_EQ(scene.findPath("Root/C/X"), c->child(0));
  // findChild looks at direct children only: the second B, where findDeep gave the one inside A.
  EXPECT_EQ(root->findChild("B"), root->child(1));
  EXPECT_EQ(ab->path(), "Root/A/B");

  log::Capture capture;
  // The error has to name both what was looked for and the path of where.
  EXPECT_EQ(c->require("Panel"), nullptr);
  EXPECT_TRUE(capture.contains(log::Level::Error, "'Panel'"));
  EXPECT_TRUE(capture.contains(log::Level::Error, "'Root/C'"));
}

TEST_F(SceneTree, ActiveInHierarchyFollowsParentsAndMoves) {
  GameObject* root = scene.createObject("Root");
  GameObject* panel = scene.createObject("Panel", root);
  GameObject* button = scene.createObject("Button", panel);
  EXPECT_TRUE(button->activeInHierarchy());

  panel->setActive(false);
  // activeSelf is the object's own flag and stays true; activeInHierarchy also needs the parents
  // to be active.
  EXPECT_TRUE(button->activeSelf());
  EXPECT_FALSE(button->activeInHierarchy());
  EXPECT_TRUE(root->activeInHierarchy());

  button->setParent(root);
  EXPECT_TRUE(button->activeInHierarchy());
  button->setParent(panel);
  EXPECT_FALSE(button->activeInHierarchy());
  panel->setActive(true);
  EXPECT_TRUE(button->activeInHierarchy());

  // A template is never active, nor is anything under it.
  GameObject* tmpl = scene.createTemplate("Bead");
  GameObject* part = scene.createObject("Part", tmpl);
  EXPECT_TRUE(tmpl->activeSelf());
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_FALSE(part->activeInHierarchy());

  // Refuses to put an object under its own descendant.
  log::Capture capture;
  // Button is under Panel, which is under Root, so this move would close a loop; Root's parent
  // stays null.
  root->setParent(button);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_TRUE(capture.contains(log::Level::Error, "descendant"));
}

TEST_F(SceneTree, ShowAndHideCallsGoDownTheTree) {
  GameObject* root = scene.createObject("Root");
  GameObject* child = scene.createObject("Child", root);
  root->addComponent<Recorder>();
  journal.clear();
  root->setActive(false);
  child->addComponent<Recorder>();  // under a hidden parent: no calls yet
  EXPECT_EQ(journal, (std::vector<std::string>{"Root.disable"}));
  root->setActive(true);
  // Child gets its overdue create just before its first enable, after the parent's call; Root
  // isn't created again.
  EXPECT_EQ(journal, (std::vector<std::string>{"Root.disable", "Root.enable", "Child.create", "Child.enable"}));
}

TEST_F(SceneTree, IdsResolveToNullOnceDestroyedAtTheEndOfTheFrame) {
  GameObject* root = scene.createObject("Root");
  GameObject* child = scene.createObject("Child", root);
  // Ids are taken now because the pointers are dead after the frame.
  ObjectId rootId = root->id(), childId = child->id();
  scene.destroy(root);
  EXPECT_EQ(scene.resolve(rootId), root);  // still there until the frame ends
  EXPECT_TRUE(root->destroyRequested());
  engine.frame(0.025);
  EXPECT_EQ(scene.resolve(rootId), nullptr);
  EXPECT_EQ(scene.resolve(childId), nullptr);
  EXPECT_TRUE(scene.roots().empty());
  GameObject* reused = scene.createObject("New");
  // A new object must not take over an old id, or a kept id would lead to the wrong object.
  EXPECT_NE(reused->id(), rootId);
  EXPECT_EQ(scene.resolve(rootId), nullptr);
  EXPECT_EQ(scene.resolve(ObjectId{}), nullptr);
}

TEST_F(SceneTree, WorldPlacementComposesTheParentChain) {
  GameObject* parent = scene.createObject("Parent");
  parent->transform().setLocalPosition({1, 0, 0});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({2, 2, 2});
  GameObject* child = scene.createObject("Child", parent);
  child->transform().setLocalPosition({1, 0, 0});
  // The child's 1,0,0 is scaled to 2,0,0, turned by 90 degrees about Z to 0,2,0, then moved by the
  // parent's 1,0,0.
  expectNear(child->transform().position(), {1, 2, 0});
  expectNear(child->transform().right(), {0, 1, 0});
  child->transform().setPosition({3, 3, 3});
  expectNear(child->transform().position(), {3, 3, 3});
  // The way back: 3,3,3 less 1,0,0 is 2,3,3; turned by -90 degrees it is 3,-2,3; halved,
  // 1.5,-1,1.5.
  expectNear(child->transform().localPosition(), {1.5f, -1, 1.5f});
  child->setParent(nullptr, /*keepWorld=*/true);
  expectNear(child->transform().position(), {3, 3, 3});

  // Angles must come back in the form given, so 350 may not return as -10.
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 0, 350}, Vec3{80, 200, 5}}) expectNear(toEuler(fromEuler(e)), e);
  // Z first, then X, then Y.
  expectNear(rotate(fromEuler({90, 90, 0}), {0, 0, 1}), rotate(angleAxis(90, {0, 1, 0}), {0, -1, 0}));
}

TEST_F(SceneTree, InstantiateCopiesTheSubtreeAndNamesTheCopy) {
  GameObject* outside = scene.createObject("Outside");
  GameObject* tmpl = scene.createTemplate("Bead");
  tmpl->setTag("Bead");
  tmpl->setLayer(layerFromName("UI"));
  tmpl->transform().setLocalScale({2, 2, 2});
  GameObject* shine = scene.createObject("Shine", tmpl);
  shine->setActive(false);
  auto* e = tmpl->addComponent<Everything>();
  e->count = 7;
  e->label = "glass";
  e->target = shine->id();            // inside the copy: follows the copy
  // One id outside the copied subtree and one inside: the first must be kept, the second must
  // become the copy's.
  e->targets = {outside->id(), tmpl->id()};
  tmpl->addComponent<Recorder>();
  EXPECT_TRUE(journal.empty());  // templates get no calls

  GameObject* parent = scene.createObject("Slime");
  GameObject* copy = scene.instantiate(*tmpl, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Bead(Clone)");
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->tag(), "Bead");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->transform().localScale(), (Vec3{2, 2, 2}));
  ASSERT_EQ(copy->childCount(), 1u);
  EXPECT_EQ(copy->child(0)->name(), "Shine");
  EXPECT_FALSE(copy->child(0)->activeSelf());
  auto* ce = copy->getComponent<Everything>();
  ASSERT_NE(ce, nullptr);
  EXPECT_NE(ce, e);
  EXPECT_EQ(ce->count, 7);
  EXPECT_EQ(ce->label, "glass");
  EXPECT_EQ(ce->target, copy->child(0)->id());
  EXPECT_EQ(ce->targets, (std::vector<ObjectId>{outside->id(), copy->id()}));
  EXPECT_EQ(ce->typeName(), "Everything");
  EXPECT_TRUE(ce->created());
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(journal, (std::vector<std::string>{"Bead(Clone).create", "Bead(Clone).enable"}));
  EXPECT_EQ(e->target, shine->id());  // the template is untouched

  // An ordinary object can be copied too, by id; a null parent puts the copy at the end of the
  // roots.
  GameObject* second = scene.instantiate(copy->id(), nullptr);
  EXPECT_EQ(second->name(), "Bead(Clone)(Clone)");
  EXPECT_EQ(scene.roots().back(), second);
}

TEST(Layers, NamedLayers) {
  EXPECT_EQ(layerFromName("Default"), 0);
  EXPECT_EQ(layerFromName("UI"), 5);
  EXPECT_EQ(layerFromName("Nope"), -1);
  EXPECT_EQ(layerName(5), "UI");
  // Layer 5 already belongs to UI and refuses a new name; 9 is free.
  EXPECT_FALSE(setLayerName(5, "Other"));
  EXPECT_TRUE(setLayerName(9, "Slime"));
  EXPECT_EQ(layerMask({"Default", "Slime"}), (1u << 0) | (1u << 9));
}

TEST(Random, RangesAndRepeatability) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next(), b.next());
  Random r(7);
  bool sawLow = false;
  for (int i = 0; i < 20000; ++i) {
    int v = r.range(0, 3);
    // The upper bound is left out for ints but allowed for floats.
    ASSERT_TRUE(v >= 0 && v < 3);
    float f = r.range(0.0f, 1.0f);
    ASSERT_TRUE(f >= 0.0f && f <= 1.0f);
    sawLow = sawLow || v == 0;
  }
  EXPECT_TRUE(sawLow);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

// Calls that change the tree while it is being shown: each component gets one onEnable, and every
// onDisable follows an onEnable.
TEST_F(SceneTree, CallsThatChangeTheObjectKeepEnableAndDisablePaired) {
  struct AddsAnother : Recorder {
    void onCreate() override {
      Recorder::onCreate();
      gameObject().addComponent<Recorder>();
    }
  };
  struct HidesItself : Recorder {
    void onEnable() override {
      Recorder::onEnable();
      gameObject().setActive(false);
    }
  };
  GameObject* a = scene.createObject("A");
  a->setActive(false);
  a->addComponent<AddsAnother>();
  a->setActive(true);
  // The Recorder added inside onCreate is created before either component is enabled, and each is
  // enabled once.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.create", "A.create", "A.enable", "A.enable"}));

  journal.clear();
  GameObject* b = scene.createObject("B");
  b->setActive(false);
  b->addComponent<HidesItself>();
  b->addComponent<Recorder>();
  b->setActive(true);
  // HidesItself was added first, so the object is hidden again before the Recorder's turn: that
  // one gets no create, enable or disable.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.create", "B.enable", "B.disable"}));
  EXPECT_FALSE(b->activeInHierarchy());
}
