// The trace tool runs the committed scenarios; its output matches the kernel run in process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/sim/kernel/kernel.h"
#include "tests/game/sim/kernel/support.h"

#ifdef SLIME_TRACE_EXE
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path Scenario(const char* name) {
  return fs::path(SLIME_SOURCE_DIR) / "tests/game/sim/kernel/scenarios" / name;
}

// Runs the tool through the shell and reads back the JSON it writes to a temporary file. Gives a
// null value when no output file can be opened, and a discarded value when the file does not
// parse; contains("dumps") is false for both.
json RunTrace(const fs::path& scenario, int* exitCode = nullptr) {
  const fs::path out = fs::temp_directory_path() /
                       ("slime-trace-" + scenario.stem().string() + "-" +
                        std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  // A file left by an earlier run would otherwise be read as the result of a run that wrote
  // nothing.
  fs::remove(out);
  const std::string cmd = std::string("\"") + SLIME_TRACE_EXE + "\" \"" + scenario.string() +
                          "\" \"" + out.string() + "\" 2>/dev/null";
  const int rc = std::system(cmd.c_str());
  // This is the raw status from std::system, so compare it with zero only.
  if (exitCode) *exitCode = rc;
  std::ifstream in(out);
  if (!in) return json();
  json j = json::parse(in, nullptr, false);
  fs::remove(out);
  return j;
}

// The same scenario run in process through the kernel API.
struct InProcess {
  sim::Kernel k;
  simtest::FakeHost host;
  sim::SeededRandom random{1};
};

TEST(Trace, PressScenarioMatchesTheKernel) {
  const fs::path sc = Scenario("press_and_swipe.json");
  const json out = RunTrace(sc);
  // Must stop the test here: operator[] on a const json needs the key to exist.
  ASSERT_TRUE(out.contains("dumps")) << out.dump();
  std::ifstream in(sc);
  const json scenario = json::parse(in);
  const auto& dumps = out["dumps"];
  ASSERT_EQ(dumps.size(), scenario["dump"].size());

  InProcess ip;
  sim::Params p;
  // The four grid keys go to Rebuild below instead. The conditional's common type is double, so a
  // JSON true reaches SetParam as 1.0.
  for (const auto& [key, value] : scenario["params"].items())
    if (key != "xmax" && key != "ymax" && key != "xSize" && key != "ySize")
      sim::SetParam(p, key, value.is_boolean() ? value.get<bool>() : value.get<double>(), {});
  ip.k.SetParams(p);
  ip.k.Rebuild({.xmax = scenario["params"]["xmax"], .ymax = scenario["params"]["ymax"],
                .xSize = scenario["params"]["xSize"], .ySize = scenario["params"]["ySize"]});
  ip.k.SetCurrentPhysicsSpeed(scenario["params"]["currentPhysicsSpeed"].get<float>());
  size_t next = 0;
  float now = 0;
  int frameNo = 0;
  for (const json& fr : scenario["frames"]) {
    // Counted before the step, so frame 1 names the state after the first Step.
    ++frameNo;
    // p lives across frames, so a frame lists only the parameters it changes and the earlier ones
    // stay in force.
    if (fr.contains("params")) {
      for (const auto& [key, value] : fr["params"].items())
        sim::SetParam(p, key, value.is_boolean() ? value.get<bool>() : value.get<double>(), {});
      ip.k.SetParams(p);
    }
    std::vector<sim::Touch> touches;
    for (const json& t : fr["touches"]) {
      touches.push_back(simtest::MakeTouch({t["prev"][0], t["prev"][1], 0},
                                           {t["cur"][0], t["cur"][1], 0}, t["held"],
                                           t["heldBefore"], t["index"]));
    }
    sim::FrameInput input;
    input.touches = touches;
    input.dt = fr.value("dt", 0.025f);
    // Advanced before the step: with the default dt the first step sees 0.025, the second about
    // 0.05.
    now += input.dt;
    input.now = now;
    {
      // The traps cover Step alone; they are off again before the JSON and comparison code runs.
      simtest::FpTraps traps;
      ip.k.Step(input, ip.host, ip.random);
    }
    // One forward pass, so dumps must be in ascending frame order; one out of order stops next and
    // fails the count check at the end.
    if (next < dumps.size() && dumps[next]["frame"] == frameNo) {
      const json& d = dumps[next++];
      // Sixteen zero-padded hex digits and the terminator.
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(ip.k.Hash()));
      EXPECT_EQ(d["hash"].get<std::string>(), std::string(hash)) << "frame " << frameNo;
      const auto pos = ip.k.state().newPos();
      // The arrays are flat, three floats per vertex here and two in uv, so vertex 4 has its z at
      // index 14 and its u at 8. The sizes are checked before the loop indexes them.
      ASSERT_EQ(d["pos"].size(), pos.size() * 3);
      ASSERT_EQ(d["vel"].size(), pos.size() * 3);
      ASSERT_EQ(d["uv"].size(), pos.size() * 2);
      for (size_t i = 0; i < pos.size(); ++i) {
        // Nine significant digits hold a float to within a unit in the last place.
        ASSERT_FLOAT_EQ(d["pos"][3 * i + 2].get<float>(), pos[i].z) << i;
        ASSERT_FLOAT_EQ(d["uv"][2 * i].get<float>(), ip.k.state().uvs[i].x) << i;
      }
      EXPECT_FLOAT_EQ(d["currentPhysicsSpeed"].get<float>(), ip.k.state().currentPhysicsSpeed);
    }
  }
  EXPECT_EQ(next, dumps.size());
}

TEST(Trace, RefractionScenarioShowsTheRestCoordinatesUntilAPassRuns) {
  const json out = RunTrace(Scenario("refraction_toggle.json"));
  ASSERT_TRUE(out.contains("dumps")) << out.dump();
  const auto& d = out["dumps"];
  ASSERT_EQ(d.size(), 3u);
  // Frame 1: level 0, rest coordinates: u of vertex 1 is 1 / (xmax - 1).
  EXPECT_FLOAT_EQ(d[0]["uv"][2].get<float>(), 1.f / 9.f);
  // The refused non-finite speed kept the scenario's value.
  EXPECT_LT(d[0]["currentPhysicsSpeed"].get<float>(), 2.f);
  // Frame 3 ran with level 0.8 after a press: coordinates differ from the rest mapping.
  bool differs = false;
  // Both dumps come from the same run, so exact comparison is enough, and one changed coordinate
  // satisfies the test.
  for (size_t i = 0; i < d[1]["uv"].size(); ++i)
    differs |= d[1]["uv"][i].get<float>() != d[0]["uv"][i].get<float>();
  EXPECT_TRUE(differs);
  EXPECT_EQ(d[2]["frame"], 6);
}

TEST(Trace, BadScenariosFailCleanly) {
  const fs::path dir = fs::temp_directory_path() / "slime-trace-bad";
  fs::create_directories(dir);
  struct Case { const char* name; const char* text; } cases[] = {
      {"not_json.json", "{ nope"},
      {"unknown_param.json", R"({"params": {"wobble": 1}, "frames": []})"},
      {"grid_in_frame.json", R"({"frames": [{"params": {"xmax": 5}}]})"},
      {"bad_touch.json", R"({"frames": [{"touches": [{"index": 0, "prev": [1]}]}]})"}};
  for (const auto& c : cases) {
    const fs::path f = dir / c.name;
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // tool opens it.
    std::ofstream(f) << c.text;
    int rc = 0;
    const json out = RunTrace(f, &rc);
    EXPECT_NE(rc, 0) << c.name;
    // Null means no output file was there to open; a partly written one would parse to a discarded
    // value, which is not null, and fail here.
    EXPECT_TRUE(out.is_null()) << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
#endif
