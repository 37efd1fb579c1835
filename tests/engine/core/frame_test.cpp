/*
 * Checks the order of calls the engine makes in a frame, when components start and end, how a
 * requested scene change lands, and how the clocks and the redraw counter advance. Components and
 * two engine hooks append short words to a shared journal; tests run frames by hand and compare it
 * with the expected list. Components write through a static pointer, so the fixture sets it before
 * a test and clears it after.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/scene_components.h"

using namespace engine;
using coretest::Recorder;

namespace {

using Journal = std::vector<std::string>;

// Notes its calls and runs two sequences: one per frame, one at the end of each frame.
struct Looper : Recorder {
  bool destroyAtUpdate = false;
  void start() override {
    Recorder::start();
    startSequence(perFrame());
    startSequence(atEnd());
  }
  void update() override {
    Recorder::update();
    if (destroyAtUpdate) scene().destroy(&gameObject());
  }
  // A sequence started in a frame waits at nextFrame until the following one, so "seq" is missing
  // from the first frame.
  Sequence perFrame() {
    for (;;) {
      co_await nextFrame();
      note("seq");
    }
  }
  // endOfFrame can resume in the very frame the sequence started in, after render, so "eof" shows
  // up one frame before "seq".
  Sequence atEnd() {
    for (;;) {
      co_await endOfFrame();
      note("eof");
    }
  }
};

struct Frame : ::testing::Test {
  Journal journal;  // outlives the engine, whose teardown still makes calls
  Engine engine;
  Scene& scene = engine.scene();
  Frame() { Recorder::sink = &journal; }
  // The body runs before the members are destroyed, so the sink is already null when the engine
  // goes down.
  ~Frame() override { Recorder::sink = nullptr; }
  void SetUp() override {
    coretest::registerTestComponents(engine.registry());
    engine.setHooks({.input = [this] { journal.push_back("input"); }, .render = [this] { journal.push_back("render"); }});
  }
};

}  // namespace

TEST_F(Frame, RunsInTheDocumentedOrder) {
  GameObject* o = scene.createObject("o");
  Looper* l = o->addComponent<Looper>();
  EXPECT_EQ(journal, (Journal{"o.create", "o.enable"}));
  journal.clear();

  engine.frame(0.025);  // first frame: start, then the sequences begin (run to their first wait)
  EXPECT_EQ(journal, (Journal{"input", "o.start", "o.update", "o.late", "render", "o.eof"}));
  journal.clear();

  l->destroyAtUpdate = true;
  engine.frame(0.025);
  // destroy only marks the object: its sequences, late update and end-of-frame step still run, and
  // disable and destroy come last.
  EXPECT_EQ(journal, (Journal{"input", "o.update", "o.seq", "o.late", "render", "o.eof", "o.disable", "o.destroy"}));
  EXPECT_EQ(scene.runningSequences(), 0u);
  journal.clear();
  engine.frame(0.025);
  EXPECT_EQ(journal, (Journal{"input", "render"}));
}

TEST_F(Frame, AnObjectThatStartsHiddenIsCreatedAtItsFirstShowing) {
  GameObject* o = scene.createObject("h");
  // Hidden before the component is added; on a visible object create and enable would run inside
  // addComponent.
  o->setActive(false);
  o->addComponent<Recorder>();
  engine.frame(0.025);
  EXPECT_EQ(journal, (Journal{"input", "render"}));
  journal.clear();

  o->setActive(true);
  EXPECT_EQ(journal, (Journal{"h.create", "h.enable"}));
  engine.frame(0.025);
  o->setActive(false);
  o->setActive(true);  // created once, shown twice
  EXPECT_EQ(journal, (Journal{"h.create", "h.enable", "input", "h.start", "h.update", "h.late", "render", "h.disable",
                              "h.enable"}));
}

TEST_F(Frame, ComponentsAddedDuringUpdateStartTheNextFrame) {
  struct Spawner : Recorder {
    bool done = false;
    void update() override {
      Recorder::update();
      if (done) return;
      done = true;
      scene().createObject("new")->addComponent<Recorder>();
    }
  };
  scene.createObject("s")->addComponent<Spawner>();
  engine.frame(0.025);
  engine.frame(0.025);
  // The new object is created and enabled inside s.update, yet its start, update and late calls
  // wait for the second frame, where new.start precedes s.update.
  EXPECT_EQ(journal, (Journal{"s.create", "s.enable", "input", "s.start", "s.update", "new.create", "new.enable",
                              "s.late", "render", "input", "new.start", "s.update", "new.update", "s.late", "new.late",
                              "render"}));
}

TEST_F(Frame, SceneRequestReplacesTheSceneAtTheNextFrameBoundary) {
  auto dir = std::filesystem::temp_directory_path() / ("core-frame-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.json") << R"({"objects": [{"name": "A", "position": [1, 0, 0], "children": [
      {"name": "Banner", "persistent": true, "position": [0, 2, 0]}]}, {"name": "Keep", "persistent": true}]})";
  std::ofstream(dir / "b.json") << R"({"objects": [{"name": "B"}]})";
  Engine e({.sceneFiles = {dir / "a.json", dir / "b.json"}});
  ASSERT_TRUE(e.loadScene(0));
  EXPECT_EQ(e.sceneIndex(), 0);
  // Kept as an id, so that the lookup after the change proves Keep is the same object and not a
  // new one of that name.
  ObjectId keep = e.scene().find("Keep")->id();
  e.requestScene(1);
  EXPECT_NE(e.scene().find("A"), nullptr);  // nothing changes before the frame boundary
  e.frame(0.025);
  EXPECT_EQ(e.sceneIndex(), 1);
  EXPECT_EQ(e.scene().find("A"), nullptr);
  EXPECT_NE(e.scene().find("B"), nullptr);
  EXPECT_EQ(e.scene().resolve(keep)->name(), "Keep");
  GameObject* banner = e.scene().find("Banner");  // a persistent child outlives its root
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->parent(), nullptr);
  // The world position is kept when A goes: 1,0,0 from A plus 0,2,0 of its own.
  EXPECT_EQ(banner->transform().position(), (Vec3{1, 2, 0}));
  EXPECT_FALSE(e.quitRequested());

  log::Capture capture;
  // Only indexes 0 and 1 exist, so the change fails at the frame boundary and asks to quit with 2.
  e.requestScene(7);
  e.frame(0.025);
  EXPECT_EQ(e.quitRequested(), 2);
  EXPECT_NE(e.scene().find("B"), nullptr);  // a failed change leaves the scene as it was
  std::filesystem::remove_all(dir);
}

TEST(Time, ScaledAndRealClocks) {
  Time t;
  t.setTimeScale(0.5f);
  // Two steps of 0.1 real seconds at half scale give 0.2 real and 0.1 game time; the deltas
  // describe the last step alone, 0.05 against 0.1.
  t.advance(0.1);
  t.advance(0.1);
  EXPECT_EQ(t.frameCount(), 2);
  EXPECT_NEAR(t.realTime(), 0.2, 1e-12);
  EXPECT_NEAR(t.gameTime(), 0.1, 1e-12);
  EXPECT_FLOAT_EQ(t.deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.1f);
  t.setTargetFrameRate(40);
  t.setVSync(false);
  EXPECT_EQ(t.targetFrameRate(), 40);
  EXPECT_FALSE(t.vSync());
}

// A window at rest redraws when the scene says its picture changes: a resumed sequence, an object
// shown or hidden, an explicit request; a frame with none of them leaves the count alone.
TEST_F(Frame, RedrawRequestsCountWhatChangesThePicture) {
  GameObject* quiet = scene.createObject("Quiet");
  engine.frame(0.025);
  const std::uint64_t start = scene.redrawRequests();
  engine.frame(0.025);
  EXPECT_EQ(scene.redrawRequests(), start);
  quiet->setActive(false);
  quiet->setActive(false);  // no change: not counted
  EXPECT_EQ(scene.redrawRequests(), start + 1);
  scene.requestRedraw();
  EXPECT_EQ(scene.redrawRequests(), start + 2);
  GameObject* looping = scene.createObject("Looping");
  looping->addComponent<Looper>();
  engine.frame(0.025);  // start, then its two sequences resume
  const std::uint64_t afterStart = scene.redrawRequests();
  // Both sequences are waiting by now and resume once each, hence the 2.
  engine.frame(0.025);
  EXPECT_EQ(scene.redrawRequests(), afterStart + 2);
}
