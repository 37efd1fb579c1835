// slime-trace SCENARIO.json OUT.json [--worker]
//
// Runs the simulation kernel over a scripted scenario and writes the body state after the
// requested frames. Scenario: {"params": {...}, "frames": [{"dt", "touches", "params"}...],
// "dump": [1-based frame numbers]}. Steps run as in play mode, no demo touch, reference 40 fps.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/sim/kernel/kernel.h"

namespace {

using nlohmann::json;

// Replays a scripted list of frames through the simulation kernel and records the resulting body
// state as JSON. The scenario's parameters are applied first and the grid is built from them; then
// each frame may change parameters, supplies its touches and advances the kernel by one step. The
// requested frames are appended to a string in memory, which is written out only after the last
// frame has run. Constant host answers and a fixed random seed keep outside state out of the run,
// so traces can be compared.
class TraceHost final : public sim::Host {
 public:
  bool IsBubbleCentreVisible(Vec3) override { return true; }
  bool IsBubbleSoundPlaying() override { return false; }
};

void LogLine(std::string_view line) { std::cerr << line << '\n'; }

// JSON cannot express NaN or infinity, so those become null. Nine significant digits are enough to
// recover any float exactly: 0.1f is written as 0.100000001.
std::string Num(float v) {
  if (!std::isfinite(v)) return "null";
  return fmt::format("{:.9g}", v);
}

bool IsGridKey(const std::string& k) {
  return k == "xmax" || k == "ymax" || k == "xSize" || k == "ySize";
}

// Applies a params object; grid keys are collected by the caller.
bool ApplyParamObject(const json& obj, sim::Params& params, sim::Kernel* kernel,
                      bool allowGrid, std::string& error) {
  // Keys are applied one at a time, so an error can leave params partly changed; Run gives up on
  // the scenario when that happens.
  if (!obj.is_object()) {
    error = "\"params\" must be an object";
    return false;
  }
  for (const auto& [key, value] : obj.items()) {
    if (IsGridKey(key)) {
      // The grid is used once, when the kernel is rebuilt before the first frame, so a frame may
      // not carry these keys.
      if (!allowGrid) {
        error = fmt::format("frame params may not set {}", key);
        return false;
      }
      continue;
    }
    double v;
    if (value.is_boolean()) {
      v = value.get<bool>() ? 1 : 0;
    } else if (value.is_number()) {
      v = value.get<double>();
    } else if (value.is_null()) {
      v = NAN;  // JSON has no NaN; null stands for a non-finite value
    } else {
      error = fmt::format("parameter {} must be a number or a boolean", key);
      return false;
    }
    // Handed to the kernel directly instead of going through params. With a null kernel the value
    // is only checked for type and then skipped.
    if (key == "currentPhysicsSpeed") {
      // The limit lies just under the largest float, about 3.4e38, so the cast cannot overflow:
      // 1e39 reaches the kernel as NaN.
      if (kernel) kernel->SetCurrentPhysicsSpeed(static_cast<float>(
          std::isfinite(v) && std::fabs(v) < 3e38 ? v : NAN));
      continue;
    }
    if (!sim::SetParam(params, key, v, LogLine)) {
      // Unknown names are errors; refused values are logged and keep the previous value.
      static const std::set<std::string> kKnown = {
          "velocityDecay", "stretchFactor", "physicsSpeed", "tightnessFactor",
          "flipProtectionLevel", "isFixedDuringSwipe", "materialStickiness",
          "relativeMovementConstraint", "fingerPressStrength", "fingerRadius", "fingerStrength",
          "refractionLevel", "isStickyBubble", "bubbleFrequency", "applyInitialForces"};
      // SetParam returns false both for an unknown name and for a refused value, and this list
      // tells them apart. A parameter added to SetParam has to be added here too, or a refused
      // value for it would stop the run as an unknown name.
      if (!kKnown.count(key)) {
        error = fmt::format("unknown parameter {}", key);
        return false;
      }
    }
  }
  return true;
}

// Accepts two or three numbers, with z taken as 0 when absent: [1, 2] becomes (1, 2, 0). On
// failure the output point is left unchanged.
bool ReadPoint(const json& j, Vec3& out) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (const auto& e : j)
    if (!e.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f};
  return true;
}

int Run(const std::string& scenarioPath, const std::string& outPath, bool worker) {
  std::ifstream in(scenarioPath);
  if (!in) {
    std::cerr << "cannot read " << scenarioPath << '\n';
    return 1;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test catches.
  json sc = json::parse(in, nullptr, false);
  if (sc.is_discarded() || !sc.is_object()) {
    std::cerr << scenarioPath << ": not a JSON object\n";
    return 1;
  }

  sim::Kernel kernel(LogLine);
  kernel.SetWorkerEnabled(worker);
  // Starts from the kernel's own defaults, so a scenario needs to name only the parameters it
  // changes.
  sim::Params params = kernel.params();
  std::string error;
  sim::GridDef grid;
  if (sc.contains("params")) {
    const json& p = sc["params"];
    // No kernel is passed yet: a starting currentPhysicsSpeed is held back until the grid has been
    // built.
    if (!ApplyParamObject(p, params, nullptr, true, error)) {
      std::cerr << scenarioPath << ": " << error << '\n';
      return 1;
    }
    // ApplyParamObject passes over grid keys without checking their type. Here a missing or
    // non-numeric one keeps the GridDef default.
    auto num = [&](const char* k, auto& field) {
      if (p.contains(k) && p[k].is_number()) field = p[k].get<std::decay_t<decltype(field)>>();
    };
    num("xmax", grid.xmax);
    num("ymax", grid.ymax);
    num("xSize", grid.xSize);
    num("ySize", grid.ySize);
  }
  // Set after the scenario's parameters so that they override whatever it asked for. The frame
  // loop repeats this whenever a frame brings parameters of its own.
  params.applyInitialForces = false;
  params.bubbleFrequency = 0.f;
  kernel.SetParams(params);
  kernel.Rebuild(grid);
  if (sc.contains("params") && sc["params"].contains("currentPhysicsSpeed")) {
    // A one-key object keeps the other parameters from being applied again. The result can be
    // ignored because this value already passed the same type check above.
    json only = json::object();
    only["currentPhysicsSpeed"] = sc["params"]["currentPhysicsSpeed"];
    ApplyParamObject(only, params, &kernel, false, error);
  }

  // A set drops duplicates, and output follows frame order: [10, 3, 3] dumps frame 3 and then
  // frame 10. Numbers beyond the last frame match nothing.
  std::set<int> dumps;
  if (sc.contains("dump")) {
    if (!sc["dump"].is_array()) {
      std::cerr << scenarioPath << ": \"dump\" must be an array\n";
      return 1;
    }
    for (const auto& d : sc["dump"]) {
      if (d.is_number_integer()) dumps.insert(d.get<int>());
    }
  }
  const json frames = sc.value("frames", json::array());
  if (!frames.is_array()) {
    std::cerr << scenarioPath << ": \"frames\" must be an array\n";
    return 1;
  }

  TraceHost host;
  sim::SeededRandom random(1);
  std::vector<sim::Touch> touches;
  std::string out = "{\"dumps\": [";
  bool firstDump = true;
  float now = 0.f;
  int frameNo = 0;
  for (const json& fr : frames) {
    ++frameNo;
    if (!fr.is_object()) {
      std::cerr << fmt::format("{}: frame {} is not an object\n", scenarioPath, frameNo);
      return 1;
    }
    if (fr.contains("params")) {
      if (!ApplyParamObject(fr["params"], params, &kernel, false, error)) {
        std::cerr << fmt::format("{}: frame {}: {}\n", scenarioPath, frameNo, error);
        return 1;
      }
      params.applyInitialForces = false;
      params.bubbleFrequency = 0.f;
      kernel.SetParams(params);
      // Read back so that the next frame's changes build on the values the kernel now holds.
      params = kernel.params();
    }
    touches.clear();
    for (const json& t : fr.value("touches", json::array())) {
      sim::Touch touch;
      touch.index = t.value("index", 0);
      touch.held = t.value("held", false);
      touch.heldBefore = t.value("heldBefore", false);
      if (!ReadPoint(t.value("prev", json()), touch.prev) ||
          !ReadPoint(t.value("cur", json()), touch.cur)) {
        std::cerr << fmt::format("{}: frame {}: a touch needs \"prev\" and \"cur\" points\n",
                                 scenarioPath, frameNo);
        return 1;
      }
      touches.push_back(touch);
    }
    sim::FrameInput input;
    input.touches = touches;
    // The default step of 0.025 s is one frame at the 40 fps reference. The clock is advanced
    // before the step, so with default steps the third frame sees a time of 0.075.
    input.dt = fr.value("dt", 0.025f);
    now += input.dt;
    input.now = now;
    input.referenceFPS = 40.f;
    kernel.Step(input, host, random);

    // Tested after the step, so every frame advances the body and a dump shows the state at the
    // end of its frame.
    if (!dumps.count(frameNo)) continue;
    const sim::BodyState& st = kernel.state();
    std::string d = fmt::format("{}{{\"frame\": {}, \"pos\": [", firstDump ? "" : ", ", frameNo);
    firstDump = false;
    bool first = true;
    // Points are flattened to three numbers each, so point i starts at index 3i in pos and vel,
    // and at 2i in uv.
    for (const Vec3& p : st.newPos()) {
      d += fmt::format("{}{}, {}, {}", first ? "" : ", ", Num(p.x), Num(p.y), Num(p.z));
      first = false;
    }
    d += "], \"vel\": [";
    first = true;
    for (const Vec3& v : st.velocity) {
      d += fmt::format("{}{}, {}, {}", first ? "" : ", ", Num(v.x), Num(v.y), Num(v.z));
      first = false;
    }
    d += "], \"uv\": [";
    first = true;
    for (const Vec2& u : st.uvs) {
      d += fmt::format("{}{}, {}", first ? "" : ", ", Num(u.x), Num(u.y));
      first = false;
    }
    // The hash is a string of 16 hex digits because many JSON readers keep numbers as doubles,
    // which cannot hold every 64-bit value.
    d += fmt::format("], \"currentPhysicsSpeed\": {}, \"hash\": \"{:016x}\"}}",
                     Num(st.currentPhysicsSpeed), kernel.Hash());
    out += d;
  }
  out += "]}\n";
  // Written beside the target and renamed over it, so a failed run leaves no half file.
  const std::string tmp = outPath + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    o << out;
    // Flushing brings out write errors before the rename. A file that could not be opened ends up
    // here too, since the stream is already in a failed state.
    if (!o.flush()) {
      std::cerr << "cannot write " << tmp << '\n';
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), outPath.c_str()) != 0) {
    std::cerr << "cannot write " << outPath << '\n';
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs the slime simulation kernel over a scripted scenario"};
  std::string scenario, output;
  app.add_option("SCENARIO", scenario, "scenario JSON file")->required();
  app.add_option("OUT", output, "output JSON file")->required();
  bool worker = false;
  app.add_flag("--worker", worker, "run part of each step on the kernel's worker thread (same output)");
  CLI11_PARSE(app, argc, argv);
  return Run(scenario, output, worker);
}
