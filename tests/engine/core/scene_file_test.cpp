/*
 * Loads scenes, templates and other resources from JSON and plain files and compares the built
 * objects with the text, then feeds in faulty input and checks the error and the untouched scene.
 * The fixture makes a folder per test and an engine whose resource root lies in it; tests write
 * files there, load a scene through loadSceneFile or loadSceneText, and look objects up by name,
 * path or id. Folders and files have to be in place before the load that reads them. References
 * are checked by comparing object ids.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "tests/support/scene_components.h"

using namespace engine;
using coretest::Everything;

namespace {

// A fresh resource folder per test.
struct SceneFiles : ::testing::Test {
  // The process id and the test name keep runs in parallel from sharing a folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("core-scene-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A pointer, so that SetUp can build the engine after the folders and TearDown can drop it
  // before them.
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    std::filesystem::create_directories(dir / "resources" / "Meshes");
    engine = std::make_unique<Engine>(EngineDesc{.resourceRoot = dir / "resources"});
    coretest::registerTestComponents(engine->registry());
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call. It doesn't create folders: the parent of rel must exist already.
  void write(const std::filesystem::path& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  Scene& scene() { return engine->scene(); }
};

// Used by two tests. Button's bindings name Slime, which comes later in the text, and Slime names
// Canvas/Panel, which comes earlier, so references can be resolved only once the objects are
// built. They come as a path, an id, an inline template, a resource path, the holder itself (".")
// or null.
const char* kScene = R"({
  "templates": [
    { "name": "Bead", "components": [ { "type": "Everything", "fields": { "count": 3 } } ] }
  ],
  "objects": [
    { "name": "Canvas", "layer": "UI", "children": [
        { "name": "Panel", "id": "panel", "active": false, "tag": "Page",
          "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 2] },
        { "name": "Button", "components": [ { "type": "Everything", "fields": {
            "onClick": [
              { "target": {"ref": "Slime"}, "component": "Everything", "operation": "SetCount", "arg": 3 },
              { "target": {"ref": "Slime"}, "component": "Everything", "operation": "SetSpeed", "arg": 2 },
              { "target": {"ref": "Slime"}, "component": "Everything", "operation": "SetLabel", "passValue": true },
              { "target": {"ref": "Slime"}, "component": "Everything", "operation": "Pick", "arg": {"ref": "."} },
              { "target": {"id": "slime"}, "component": "Everything", "operation": "Poke" }
            ] } } ] }
    ] },
    { "name": "Slime", "id": "slime", "persistent": true, "components": [
        { "type": "Everything", "fields": {
            "count": 41, "speed": 0.5, "precise": 2.25, "flag": true, "label": "Classic",
            "size": [3, 4], "offset": [0, 0, -0.2], "turn": [0, 0, 0, 1], "tint": "#FF800080",
            "target": {"ref": "Canvas/Panel"}, "numbers": [1, 2, 3],
            "targets": [ {"id": "panel"}, {"template": "Bead"}, {"resource": "Meshes/Beads"}, null ],
            "quality": "High" } },
        { "type": "Recorder" } ] }
  ]
})";

}  // namespace

TEST_F(SceneFiles, ASceneFileReadsBack) {
  // "./Glint3D" starts from the object that holds the component, so the file needs no knowledge of
  // where it ends up.
  write("resources/Meshes/Beads.json", R"({"name": "Beads", "children": [{"name": "Glint3D"}],
      "components": [{"type": "Everything", "fields": {"target": {"ref": "./Glint3D"}}}]})");
  write("scene.json", kScene);
  LoadResult r = loadSceneFile(*engine, dir / "scene.json");
  ASSERT_TRUE(r) << r.error;

  ASSERT_EQ(scene().roots().size(), 2u);
  GameObject* canvas = scene().roots()[0];
  EXPECT_EQ(canvas->layer(), 5);
  GameObject* panel = scene().findPath("Canvas/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(panel->tag(), "Page");
  EXPECT_EQ(panel->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(panel->transform().localEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(panel->transform().localScale(), (Vec3{2, 2, 2}));

  GameObject* slime = scene().find("Slime");
  EXPECT_TRUE(slime->persistent());
  auto* e = slime->getComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->count, 41);
  EXPECT_FLOAT_EQ(e->speed, 0.5f);
  EXPECT_DOUBLE_EQ(e->precise, 2.25);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->label, "Classic");
  EXPECT_EQ(e->size, (Vec2{3, 4}));
  EXPECT_EQ(e->offset, (Vec3{0, 0, -0.2f}));
  // Two hex digits a channel in the order red, green, blue, alpha: FF is 255/255 = 1, 80 is
  // 128/255 and 00 is 0.
  EXPECT_EQ(e->tint, (ColorRGBA{1, 128 / 255.0f, 0, 128 / 255.0f}));
  EXPECT_EQ(e->target, panel->id());
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->quality, coretest::Quality::High);
  EXPECT_TRUE(e->created());
  // The null entry keeps its place as an empty id, so the size is 4 and not 3.
  ASSERT_EQ(e->targets.size(), 4u);
  EXPECT_EQ(e->targets[0], panel->id());
  EXPECT_FALSE(e->targets[3]);

  // The inline template and the template loaded by path are objects out of the scene.
  GameObject* bead = scene().resolve(e->targets[1]);
  ASSERT_NE(bead, nullptr);
  EXPECT_FALSE(bead->activeInHierarchy());
  EXPECT_EQ(bead->getComponent<Everything>()->count, 3);
  GameObject* beads = scene().resolve(e->targets[2]);
  ASSERT_NE(beads, nullptr);
  EXPECT_EQ(beads->name(), "Beads");
  // Equal ids show that the load made for the field and this one share a single built template.
  EXPECT_EQ(engine->resources().load<ObjectTemplate>("Meshes/Beads")->root, beads->id());  // cached

  // A copy of the loaded template under the slime: its reference follows the copy.
  GameObject* copy = scene().instantiate(e->targets[2], slime);
  EXPECT_EQ(copy->name(), "Beads(Clone)");
  EXPECT_EQ(copy->getComponent<Everything>()->target, copy->child(0)->id());
  EXPECT_NE(copy->child(0)->name().find("3D"), std::string::npos);
}

TEST_F(SceneFiles, BindingsCallOperationsWithTheirArguments) {
  ASSERT_TRUE(loadSceneText(*engine, kScene, "scene.json")) ;
  GameObject* button = scene().findPath("Canvas/Button");
  auto& bindings = button->getComponent<Everything>()->onClick;
  ASSERT_EQ(bindings.size(), 5u);
  auto* target = scene().find("Slime")->getComponent<Everything>();

  EXPECT_TRUE(invoke(scene(), bindings[0]));
  EXPECT_EQ(target->lastInt, 3);
  EXPECT_TRUE(invoke(scene(), bindings[1]));  // an int in the file widens to the float argument
  EXPECT_FLOAT_EQ(target->lastFloat, 2.0f);
  EXPECT_TRUE(invoke(scene(), bindings[2], std::string("typed text")));  // the control's own value
  EXPECT_EQ(target->lastText, "typed text");
  EXPECT_TRUE(invoke(scene(), bindings[3]));
  // "." in the argument means Button, which holds the binding, not Slime, which gets the call.
  EXPECT_EQ(target->lastObject, button);
  EXPECT_TRUE(invoke(scene(), bindings[4]));
  EXPECT_EQ(target->pokes, 1);

  EXPECT_TRUE(callOperation(*target, "SetCount", 9));  // a call by operation name
  EXPECT_EQ(target->lastInt, 9);

  log::Capture capture;
  // An operation that can't be called gives false and an Error line with its name.
  EXPECT_FALSE(callOperation(*target, "LoadNow"));
  EXPECT_TRUE(capture.contains(log::Level::Error, "LoadNow"));
  EXPECT_FALSE(invoke(scene(), bindings[2], 5));  // the control's value is of the wrong kind
  scene().destroy(scene().find("Slime"));
  // destroy takes effect at the end of a frame, so one must run before the id stops resolving.
  // target dangles from here on and must not be used.
  engine->frame(0.025);
  EXPECT_FALSE(invoke(scene(), bindings[0]));  // the target is gone
  EXPECT_TRUE(capture.contains(log::Level::Warning, "gone"));
}

// Each bad text goes through the same steps: ask to replace the current scene, expect a failed
// result, look for the fragments in its error, and check that the old scene is still whole.
TEST_F(SceneFiles, BadFilesNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  // The second text has its mistake on B inside A, so the error must give the path 'A/B'; the
  // unknown quality must bring up the accepted name "High".
  const std::vector<Case> cases = {
      {R"({"objects": [ {"name": "A"} )", {"bad.json", "syntax error"}},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       {"bad.json", "'A/B'", "unknown component 'Nope'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"cuont": 1}}]}]})",
       {"bad.json", "'A'", "'Everything'", "unknown field 'cuont'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"count": 1.5}}]}]})",
       {"'A'", "field 'count'", "integer"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"target": {"ref": "Nowhere"}}}]}]})",
       {"'A'", "field 'target'", "Nowhere"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"onClick": [
          {"target": {"ref": "A"}, "component": "Everything", "operation": "Explode"}]}}]}]})",
       {"'A'", "field 'onClick'", "unknown operation 'Explode'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"onClick": [
          {"target": {"ref": "A"}, "component": "Everything", "operation": "SetCount", "arg": "three"}]}}]}]})",
       {"field 'onClick'", "takes int"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"onClick": [
          {"target": {"ref": "A"}, "component": "Recorder", "operation": "X"}]}}]}]})",
       {"field 'onClick'"}},
      {R"({"objects": [{"name": "A", "colour": 1}]})", {"'A'", "unknown key 'colour'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"quality": "Ultra"}}]}]})",
       {"field 'quality'", "\"High\""}},
      {R"({"objects": [{"nom": "A"}]})", {"bad.json", "name"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"target": {"resource": "Meshes/Broken"}}}]}]})",
       {"field 'target'", "Broken", "syntax error"}},
  };
  // Present but unparsable: this fails the load, unlike a resource that doesn't exist, which is
  // only logged.
  write("resources/Meshes/Broken.json", "{ not json");
  ASSERT_TRUE(loadSceneText(*engine, R"({"objects": [{"name": "Existing"}]})", "first.json"));
  std::size_t before = scene().objectCount();
  for (const Case& c : cases) {
    log::Capture capture;
    // Asks for the current scene to be replaced, so finding Existing afterwards shows that a
    // failed load doesn't take the old scene away.
    LoadResult r = loadSceneText(*engine, c.text, "bad.json", /*replace=*/true);
    EXPECT_FALSE(r) << c.text;
    for (const std::string& m : c.mentions) EXPECT_NE(r.error.find(m), std::string::npos) << r.error << " lacks " << m;
    EXPECT_EQ(scene().objectCount(), before) << c.text;  // nothing of a bad file stays
    EXPECT_NE(scene().find("Existing"), nullptr);
  }
}

TEST_F(SceneFiles, AMissingResourceIsLoggedAndTheObjectGoesOn) {
  log::Capture capture;
  ASSERT_TRUE(loadSceneText(*engine, R"({"objects": [{"name": "A", "components": [{"type": "Everything",
      "fields": {"target": {"resource": "Meshes/Missing"}, "count": 2}}]}]})", "scene.json"));
  auto* e = scene().find("A")->getComponent<Everything>();
  // The field stays empty while count, which follows it, is still read.
  EXPECT_FALSE(e->target);
  EXPECT_EQ(e->count, 2);
  EXPECT_TRUE(capture.contains(log::Level::Error, "Meshes/Missing"));
  EXPECT_EQ(engine->resources().load<ObjectTemplate>("Meshes/Missing"), nullptr);
}

TEST_F(SceneFiles, ResourcesOfOtherKindsLoadThroughTheirLoaders) {
  struct Clip {
    std::string text;
  };
  int loads = 0;
  // The path given to load has no extension; ".txt" from this list completes it. The loader counts
  // its runs through a reference to loads, so it may run only while the test body does.
  engine->resources().registerLoader<Clip>({".txt"}, [&](const ResourceRequest& r) {
    ++loads;
    std::ifstream in(r.file);
    std::string s;
    std::getline(in, s);
    return std::make_shared<Clip>(Clip{s});
  });
  std::filesystem::create_directories(dir / "resources" / "Audio");
  write("resources/Audio/pop.txt", "pop");
  auto a = engine->resources().load<Clip>("Audio/pop");
  auto b = engine->resources().load<Clip>("Audio/pop");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, "pop");
  // The same pointer twice and one loader run: the second load came from the cache.
  EXPECT_EQ(a, b);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(engine->resources().pathOf(a.get()), "Audio/pop");
  // Both holders let go, so nothing outside the cache uses the clip; releaseUnused drops it and
  // the next load runs the loader again, making loads 2.
  a.reset();
  b.reset();
  engine->resources().releaseUnused();
  engine->resources().load<Clip>("Audio/pop");
  EXPECT_EQ(loads, 2);

  // Paths stay below the resource folder (they can come from players' files).
  write("secret.txt", "secret");
  log::Capture capture;
  // secret.txt lies right above the resource folder, where "../secret" would lead.
  // "Audio/../../secret" goes down one and up two and ends at the same place, and the third is an
  // absolute path.
  for (const std::string& bad : std::vector<std::string>{"../secret", "Audio/../../secret", (dir / "secret").string(), ""})
    EXPECT_EQ(engine->resources().load<Clip>(bad), nullptr) << bad;
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(capture.contains(log::Level::Error, "refused"));
}

TEST_F(SceneFiles, AnInstanceEntryBuildsATemplateFileInPlace) {
  std::filesystem::create_directories(dir / "resources" / "UI");
  // The template names Slime, which isn't in its own file, next to ./Label, which is; the first
  // must resolve in the scene and the second within the copy.
  write("resources/UI/Panel.json", R"({ "name": "PanelTemplate", "tag": "Page", "children": [
      { "name": "Button", "components": [ { "type": "Everything", "fields": {
          "count": 7, "target": {"ref": "./Label"},
          "onClick": [ { "target": {"ref": "Slime"}, "component": "Everything", "operation": "SetCount", "arg": 3 } ] } } ],
        "children": [ { "name": "Label" } ] } ] })");
  // Two instances of one file: Canvas overrides name, active and position, the one under Holder
  // overrides nothing.
  ASSERT_TRUE(loadSceneText(*engine, R"({"objects": [
      { "name": "Slime", "components": [ { "type": "Everything" } ] },
      { "instance": "UI/Panel", "name": "Canvas", "active": false, "position": [1, 2, 3] },
      { "name": "Holder", "children": [ { "instance": "UI/Panel" } ] } ]})", "scene.json"));
  GameObject* canvas = scene().findPath("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(canvas->tag(), "Page");
  EXPECT_EQ(canvas->transform().localPosition(), (Vec3{1, 2, 3}));
  // Without a name the template's own; each instance is its own copy with references inside it.
  GameObject* second = scene().findPath("Holder/PanelTemplate");
  ASSERT_NE(second, nullptr);
  // Canvas's active flag of false stays with that instance.
  EXPECT_TRUE(second->activeSelf());
  auto* a = canvas->findPath("Button")->getComponent<Everything>();
  auto* b = second->findPath("Button")->getComponent<Everything>();
  EXPECT_EQ(a->count, 7);
  EXPECT_EQ(a->target, canvas->findPath("Button/Label")->id());
  EXPECT_EQ(b->target, second->findPath("Button/Label")->id());
  // The template's binding reaches the object of the scene file.
  ASSERT_EQ(a->onClick.size(), 1u);
  EXPECT_EQ(a->onClick[0].target, scene().find("Slime")->id());
}

TEST_F(SceneFiles, BadInstanceEntriesFailTheLoadNamingTheTemplate) {
  std::filesystem::create_directories(dir / "resources" / "UI");
  // The file instances itself, so building it without a check would never end.
  write("resources/UI/Loop.json", R"({ "name": "Loop", "children": [ { "instance": "UI/Loop" } ] })");
  write("resources/UI/Broken.json", R"({ "name": "Broken", "components": [ { "type": "Everything", "fields": {"cuont": 1} } ] })");
  // A good template, so that the cases using it fail because of the entry alone.
  write("resources/UI/Plain.json", R"({ "name": "Plain" })");
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  // B's template holds the mistake, and the error has to name the object, the field and the
  // template file.
  const std::vector<Case> cases = {
      {R"({"objects": [{"instance": "UI/Missing", "name": "A"}]})", {"bad.json", "UI/Missing", "no template file"}},
      {R"({"objects": [{"instance": "UI/Loop"}]})", {"UI/Loop", "contains itself"}},
      {R"({"objects": [{"instance": "UI/Broken", "name": "B"}]})", {"'B'", "unknown field 'cuont'", "UI/Broken"}},
      {R"({"objects": [{"instance": "UI/Plain", "children": []}]})", {"UI/Plain", "cannot be overridden"}},
      {R"({"objects": [{"instance": "UI/Plain", "colour": 1}]})", {"unknown key 'colour'"}},
      {R"({"objects": [{"instance": 3}]})", {"resource path"}},
  };
  std::size_t before = scene().objectCount();
  for (const Case& c : cases) {
    log::Capture capture;
    LoadResult r = loadSceneText(*engine, c.text, "bad.json", /*replace=*/true);
    EXPECT_FALSE(r) << c.text;
    for (const std::string& m : c.mentions) EXPECT_NE(r.error.find(m), std::string::npos) << r.error << " lacks " << m;
    EXPECT_EQ(scene().objectCount(), before) << c.text;
  }
}

// Depth alone makes this text fail: it is well-formed JSON with 5000 objects one inside another.
TEST_F(SceneFiles, DeeplyNestedObjectsFailCleanly) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 5000; ++i) text += R"({"name": "a", "children": [)";
  text += R"({"name": "b"})";
  for (int i = 0; i < 5000; ++i) text += "]}";
  text += "]}";
  LoadResult r = loadSceneText(*engine, text, "deep.json");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("nested more than"), std::string::npos);
  EXPECT_TRUE(scene().roots().empty());
}
