// The touch-gesture layer as a frame step reads it, fed by touch scripts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_touch_source.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 40;

// Runs a script through Input one frame per step.
struct ScriptRun {
  // Owns the source, so the script lives as long as the run. References and pointers taken from
  // its touches must not outlive it.
  Input input;
  explicit ScriptRun(std::string_view script) {
    TouchScriptResult r = ScriptedTouchSource::parse(script, "test");
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. A bad script is therefore reported here, and the test body still
    // runs.
    EXPECT_TRUE(r) << r.error;
    input.setSource(std::move(r.source));
  }
  // Each call plays one script line. The result refers to the Input's own state, so a reference
  // kept from the first step shows the frames that follow.
  const TouchInput& step() {
    input.update(kDt);
    return input.touches();
  }
};

TEST(TouchInput, PhasesReadAsTheFrameStepReadsThem) {
  ScriptRun run(R"({"touches":[{"index":0,"phase":"down","x":100,"y":200}]}
{"touches":[{"index":0,"phase":"moved","x":110,"y":190}]}
{"touches":[{"index":0,"phase":"stationary"}]}
{"touches":[{"index":0,"phase":"up","x":120,"y":180}]}
{})");
  // The pointer leads into the touch list, which changes with every step, so it is looked up again
  // after each one.
  const Touch* t = run.step().find(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->wentDown());
  EXPECT_TRUE(t->held && !t->heldBefore);
  EXPECT_EQ(t->position, (Vec2{100, 200}));
  // On its first frame a touch has no earlier position, so the previous one equals the current one
  // and a drag computed from the two starts at zero.
  EXPECT_EQ(t->previousPosition, (Vec2{100, 200}));
  EXPECT_FLOAT_EQ(t->age, 0);

  t = run.step().find(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->held && t->heldBefore);
  EXPECT_EQ(t->previousPosition, (Vec2{100, 200}));
  EXPECT_EQ(t->position, (Vec2{110, 190}));
  EXPECT_FLOAT_EQ(t->age, kDt);

  // A stationary entry gives no coordinates: the touch keeps (110, 190), and the previous position
  // catches up with it.
  t = run.step().find(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->previousPosition, t->position);

  t = run.step().find(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->wentUp());
  EXPECT_TRUE(!t->held && t->heldBefore);
  EXPECT_EQ(t->position, (Vec2{120, 180}));
  // The start position stays at the first contact through the whole touch, while the lift moves
  // the current position to (120, 180).
  EXPECT_EQ(t->startPosition, (Vec2{100, 200}));

  EXPECT_TRUE(run.step().touches().empty());
  // The fifth line was the last one, and the source reports its end once that line has been
  // played.
  EXPECT_TRUE(run.input.sourceFinished());
}

TEST(TouchInput, TwoTouchesKeepTheirOwnIndices) {
  ScriptRun run(R"({"touches":[{"index":0,"phase":"down","x":10,"y":10},{"index":1,"phase":"down","x":500,"y":900}]}
{"touches":[{"index":1,"phase":"moved","x":490,"y":880}]}
{"touches":[{"index":0,"phase":"up"}]}
{})");
  const TouchInput& ti = run.step();
  ASSERT_EQ(ti.touches().size(), 2u);
  EXPECT_EQ(ti.touches()[0].index, 0);
  EXPECT_EQ(ti.touches()[1].index, 1);

  run.step();
  EXPECT_EQ(ti.find(0)->position, (Vec2{10, 10}));  // an unmentioned touch stays where it is
  EXPECT_TRUE(ti.find(0)->held);
  EXPECT_EQ(ti.find(1)->position, (Vec2{490, 880}));

  // A lift without coordinates is allowed. The other touch is not mentioned in this line and
  // simply stays held.
  run.step();
  EXPECT_TRUE(ti.find(0)->wentUp());
  EXPECT_TRUE(ti.find(1)->held && ti.find(1)->heldBefore);

  // The lifted touch drops out of the list, and the one left keeps index 1 although it now sits at
  // position 0. An index is an identity, not a place in the list.
  run.step();
  ASSERT_EQ(ti.touches().size(), 1u);
  EXPECT_EQ(ti.touches()[0].index, 1);
}

TEST(TouchInput, DownAndUpInOneFrameGivesOneHeldAndOneLiftedFrame) {
  ScriptRun run(R"({"touches":[{"index":3,"phase":"down","x":5,"y":6},{"index":3,"phase":"up","x":7,"y":8}]}
{}
{}
{"touches":[{"index":3,"phase":"down","x":5,"y":6},{"index":3,"phase":"up","x":7,"y":8}]}
{"touches":[{"index":3,"phase":"down","x":1,"y":1}]}
{})");
  // Both phases arrive in one line, yet the frame shows only the press. The lift is held back to
  // the next frame, so code that looks for either phase cannot miss a quick tap.
  const Touch* t = run.step().find(3);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->wentDown());
  t = run.step().find(3);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->wentUp());
  EXPECT_EQ(t->position, (Vec2{7, 8}));
  EXPECT_EQ(run.step().find(3), nullptr);

  // The index comes back while the tap shows its lifted frame: both are listed that frame.
  run.step();
  // The delayed lift of the tap meets a new press with the same index. The list has the old touch
  // first, and a lookup by index returns the newer one.
  const TouchInput& ti = run.step();
  ASSERT_EQ(ti.touches().size(), 2u);
  EXPECT_TRUE(ti.touches()[0].wentUp());
  EXPECT_TRUE(ti.touches()[1].wentDown());
  EXPECT_EQ(ti.find(3), &ti.touches()[1]);
  // Only the new touch remains, and it is now an ordinary held touch.
  run.step();
  ASSERT_EQ(ti.touches().size(), 1u);
  EXPECT_TRUE(ti.touches()[0].held && ti.touches()[0].heldBefore);
}

TEST(TouchInput, StartedOverUIStaysUntilLiftedAndDisableFingersFlagsEveryTouch) {
  ScriptRun run(R"({"touches":[{"index":0,"phase":"down","x":1,"y":1},{"index":1,"phase":"down","x":2,"y":2}]}
{"touches":[{"index":0,"phase":"moved","x":5,"y":5}]}
{"touches":[{"index":0,"phase":"up"}]}
{"touches":[{"index":0,"phase":"down","x":1,"y":1},{"index":2,"phase":"down","x":3,"y":3}]}
{"touches":[{"index":4,"phase":"down","x":4,"y":4}]})");
  // Taken as non-const, since the test sets flags on the touches.
  TouchInput& ti = run.input.touches();
  run.step();
  ti.setStartedOverUI(0);
  ti.setStartedOverUI(42);  // no such touch: nothing happens
  EXPECT_TRUE(ti.find(0)->startedOverUI);
  EXPECT_FALSE(ti.find(1)->startedOverUI);

  run.step();
  EXPECT_TRUE(ti.find(0)->startedOverUI);
  run.step();
  EXPECT_TRUE(ti.find(0)->startedOverUI);  // still flagged on its lifted frame
  // Index 0 was lifted in the third line and is pressed again in the fourth. The flag belongs to
  // the touch, not to the index.
  run.step();
  EXPECT_FALSE(ti.find(0)->startedOverUI);  // a new touch with the same index starts clear

  // Flags the touches listed now: 0, 1, which was never lifted, and 2. It is not a lasting mode,
  // so touch 4, which lands in the next step, starts clear while touch 2 keeps its flag.
  ti.disableFingers();
  for (const Touch& t : ti.touches()) EXPECT_TRUE(t.startedOverUI) << t.index;
  run.step();
  EXPECT_FALSE(ti.find(4)->startedOverUI);
  EXPECT_TRUE(ti.find(2)->startedOverUI);
}

TEST(TouchInput, ScreenToSceneGoesThroughTheHostsConversion) {
  TouchInput ti;
  {
    log::Capture capture;
    // With no conversion set, the screen position passes through unchanged and the depth becomes
    // z. Two calls are made, but the warning is counted once, so a caller asking every frame does
    // not flood the log.
    EXPECT_EQ(ti.screenToScene({3, 4}, 10), (Vec3{3, 4, 10}));
    ti.screenToScene({3, 4}, 10);
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const log::Capture::Line& l) { return l.level == log::Level::Warning; }),
              1);
  }
  // The numbers differ from the pass-through result: (300, 400) at depth 5 becomes (300 / 100, 400
  // / 100, 5 * 2) = (3, 4, 10).
  ti.setScreenToScene([](Vec2 s, float d) { return Vec3{s.x / 100, s.y / 100, d * 2}; });
  EXPECT_EQ(ti.screenToScene({300, 400}, 5), (Vec3{3, 4, 10}));
}

TEST(Keyboard, KeysHeldPressedAndNamedLoosely) {
  // "keys" lists what is held in that frame, while "pressed" is a tap: Tab is down in the first
  // frame and up in the second without being named again. Case, spaces, underscores and the short
  // form "ctrl" all lead to the same key.
  ScriptRun run(R"({"keys":["LeftShift"],"pressed":["Tab"]}
{"keys":["LeftShift","left_ctrl"]}
{"keys":[]}
{})");
  run.step();
  const Keyboard& kb = run.input.keyboard();
  EXPECT_TRUE(kb.wentDown("LeftShift") && kb.held("leftshift"));
  EXPECT_TRUE(kb.wentDown("Tab") && kb.held("Tab"));
  EXPECT_FALSE(kb.wentUp("Tab"));

  run.step();
  EXPECT_TRUE(kb.wentUp("Tab"));
  EXPECT_FALSE(kb.held("Tab"));
  EXPECT_TRUE(kb.held("LeftShift") && !kb.wentDown("LeftShift"));
  EXPECT_TRUE(kb.wentDown("LeftControl"));

  // An empty list releases both held keys. The release shows for this frame only, as the next step
  // checks.
  run.step();
  EXPECT_TRUE(kb.wentUp("Left Shift") && kb.wentUp("LeftCtrl"));
  EXPECT_FALSE(kb.held("LeftShift"));
  run.step();
  EXPECT_FALSE(kb.wentUp("LeftShift"));
}

TEST(Input, AccelerometerIsSteadyUntilTheScriptSetsItAndTextLastsOneFrame) {
  ScriptRun run(R"({"text":"héllo"}
{"acceleration":[0.5,-3,0]}
{})");
  run.step();
  EXPECT_EQ(run.input.acceleration(), (Vec3{0, -1, 0}));
  EXPECT_EQ(run.input.typedText(), "héllo");
  // The second line has no text, so the typed text is empty again. The acceleration it sets is a
  // state instead, and still holds in the third frame, which does not mention it.
  run.step();
  EXPECT_EQ(run.input.acceleration(), (Vec3{0.5f, -3, 0}));
  EXPECT_EQ(run.input.typedText(), "");
  run.step();
  EXPECT_EQ(run.input.acceleration(), (Vec3{0.5f, -3, 0}));
}

TEST(TouchScript, WheelTurnsLastOneFrame) {
  ScriptRun run(R"({"wheel":{"x":270,"y":480,"dy":-2.5}}
{})");
  const auto& wheel = run.step().wheel();
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(wheel[0].position, (Vec2{270, 480}));
  // Only "dy" is given, so the horizontal turn is 0.
  EXPECT_EQ(wheel[0].delta, (Vec2{0, -2.5f}));
  EXPECT_TRUE(run.step().wheel().empty());
}

TEST(TouchScript, ErrorsNameTheLine) {
  struct Case {
    // The line is counted from 1, and the last field is a piece of the message rather than all of
    // it, so wording around it can change.
    const char* script;
    int line;
    const char* says;
  };
  const std::string down = R"({"touches":[{"index":0,"phase":"down","x":1,"y":1}]})";
  const Case cases[] = {
      {"{}\n{}\n{\"touches\": [\n", 3, "parse"},
      {"{}\n{\"touch\":[]}", 2, "unknown field \"touch\""},
      {R"({"touches":[{"index":0,"phase":"down","x":1,"y":1,"pressure":1}]})", 1, "unknown touch field \"pressure\""},
      {R"({"touches":[{"index":0,"phase":"began","x":1,"y":1}]})", 1, "unknown phase \"began\""},
      {R"({"touches":[{"index":0,"phase":"moved","x":1,"y":1}]})", 1, "touch 0 is not down"},
      {R"({"touches":[{"index":0,"phase":"down","x":1}]})", 1, "both \"x\" and \"y\""},
      {R"({"touches":[{"index":-1,"phase":"down","x":1,"y":1}]})", 1, "\"index\""},
      {R"({"acceleration":[0,1]})", 1, "acceleration"},
      {R"({"keys":"Tab"})", 1, "\"keys\" must be an array"},
      {"[1,2]", 1, "must be a JSON object"},
      {R"({"touches":[{"index":99,"phase":"down","x":1,"y":1}]})", 1, "index 99"},
      {R"({"wheel":{"dy":1}})", 1, "wheel turn needs \"x\" and \"y\""},
      {R"({"wheel":{"x":1,"y":1,"dy":"up"}})", 1, "\"dy\" must be a number"},
      {R"({"wheel":{"x":1,"y":1,"dz":1}})", 1, "unknown wheel field \"dz\""},
      {R"({"wheel":[1,2]})", 1, "\"wheel\" must be an object"},
  };
  for (const Case& c : cases) {
    TouchScriptResult r = ScriptedTouchSource::parse(c.script, "s.jsonl");
    EXPECT_FALSE(r) << c.script;
    EXPECT_EQ(r.line, c.line) << c.script;
    EXPECT_THAT(r.error, testing::HasSubstr("touch script 's.jsonl' line " + std::to_string(c.line) + ":"));
    EXPECT_THAT(r.error, testing::HasSubstr(c.says));
  }
  // State carries across lines: a second down of a held touch and a move after its lift.
  TouchScriptResult again = ScriptedTouchSource::parse(down + "\n{}\n" + down);
  // The empty second line lifts nothing, so touch 0 is still down when the third line presses it
  // again.
  EXPECT_EQ(again.line, 3);
  TouchScriptResult afterLift = ScriptedTouchSource::parse(
      down + "\n" + R"({"touches":[{"index":0,"phase":"up"},{"index":0,"phase":"down","x":1,"y":1}]})");
  // A lift and a new press of the same index within one line are refused. The new press has to
  // come in a later line, as in the tap script above.
  EXPECT_EQ(afterLift.line, 2);
}

TEST(TouchScript, LoadsFromAFileAndReportsAMissingOne) {
  auto path = std::filesystem::temp_directory_path() / ("touch_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
  {
    // The inner block closes the stream, so the text is on disk before it is loaded.
    std::ofstream out(path);
    // Windows line ends are accepted, and the blank line in the middle counts as a frame, which
    // makes three.
    out << "{\"touches\":[{\"index\":0,\"phase\":\"down\",\"x\":1,\"y\":2}]}\r\n\r\n{}\n";
  }
  TouchScriptResult r = ScriptedTouchSource::load(path);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.source->frameCount(), 3u);
  std::filesystem::remove(path);

  // The file was just removed, so the same path now serves as the missing one.
  TouchScriptResult missing = ScriptedTouchSource::load(path);
  EXPECT_FALSE(missing);
  EXPECT_THAT(missing.error, testing::HasSubstr("cannot be opened"));
}

}  // namespace
}  // namespace engine
