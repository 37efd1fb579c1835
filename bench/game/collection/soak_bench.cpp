// The soak: the play scene (with a data folder, so the stores are the real files) takes seeded
// random one- and two-finger drags frame after frame and switches to the next catalogue slime every
// 500 frames. Counters: positions that are not finite, warnings and errors logged, and resident
// memory after the first switch and at the end. The default case is short; the long one (50,000
// frames) is registered only when SLIME_SOAK_LONG is set, so a quick pass over every benchmark
// skips it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/collection/slime_collection.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

namespace {

constexpr int kFramesPerSlime = 500;

// Resident memory in megabytes, from /proc/self/statm (its second field, in pages).
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Random gestures of one or two fingers over the middle of the screen, where the slime is and the
// controls are not; each lasts a few to a few dozen frames, with pauses between them.
class RandomFingers {
 public:
  RandomFingers(unsigned seed, engine::PixelSize screen) : rng_(seed), w_(float(screen.width)), h_(float(screen.height)) {}

  std::vector<engine::TouchEvent> Next() {
    std::vector<engine::TouchEvent> events;
    if (left_ == 0 && !fingers_.empty()) {
      for (const Finger& f : fingers_) events.push_back({f.index, engine::TouchPhase::Up, f.at});
      fingers_.clear();
      pause_ = Between(0, 20);
      return events;
    }
    if (fingers_.empty()) {
      if (pause_ > 0) { --pause_; return events; }
      const int count = Chance(0.3) ? 2 : 1;
      for (int i = 0; i < count; ++i) {
        fingers_.push_back({i, Point(), {Uniform(-12, 12), Uniform(-12, 12)}});
        events.push_back({i, engine::TouchPhase::Down, fingers_.back().at});
      }
      left_ = Between(3, 40);
      return events;
    }
    for (Finger& f : fingers_) {
      f.at = Clamp(f.at + f.step);
      events.push_back({f.index, engine::TouchPhase::Moved, f.at});
    }
    --left_;
    return events;
  }

 private:
  struct Finger { int index; Vec2 at; Vec2 step; };
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  Vec2 Point() { return {Uniform(0.15f, 0.85f) * w_, Uniform(0.25f, 0.7f) * h_}; }
  Vec2 Clamp(Vec2 p) const {
    return {std::clamp(p.x, 0.1f * w_, 0.9f * w_), std::clamp(p.y, 0.2f * h_, 0.75f * h_)};
  }

  std::mt19937 rng_;
  float w_, h_;
  std::vector<Finger> fingers_;
  int left_ = 0, pause_ = 0;
};

// Positions of the slime's surface that are NaN or infinite.
long NonFinite(const game::Slimer& s) {
  long count = 0;
  for (const Vec3& p : s.newPos())
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++count;
  return count;
}

void BM_Soak(benchmark::State& state) {
  const int frames = int(state.range(0));
  for (auto _ : state) {
    support::PlayScene p({.seed = 11, .dataFolder = true, .audio = false, .quiet = true});
    if (!p.Load()) return state.SkipWithError("no play scene");
    p.Frame();
    std::vector<std::string> names;
    for (const game::SlimeUIElement& e : p.C().slimeListElems) names.push_back(e.name);
    if (names.empty()) return state.SkipWithError("no catalogue slimes");

    engine::log::Capture log;
    RandomFingers fingers(5, p.options.screen);
    long nonFinite = 0;
    double firstSwitchMb = 0;
    std::size_t next = 0;
    int switches = 0;
    for (int frame = 1; frame <= frames; ++frame) {
      p.FrameWith(fingers.Next());
      nonFinite += NonFinite(p.S());
      if (frame % kFramesPerSlime == 0) {
        switches += p.C().ChangeSlime(names[next++ % names.size()]) ? 1 : 0;
        p.Frame();
        if (firstSwitchMb == 0) firstSwitchMb = ResidentMegabytes();
      }
    }
    const double endMb = ResidentMegabytes();
    long warnings = 0;
    std::map<std::string, int> kinds;  // each distinct line and how often it came
    for (const engine::log::Capture::Line& l : log.lines())
      if (l.level >= engine::log::Level::Warning) ++warnings, ++kinds[l.text];
    std::string label;
    for (const auto& [text, count] : kinds) label += fmt::format("[{}x {}] ", count, text);
    state.SetLabel(label);

    state.counters["switches"] = switches;
    state.counters["nan_positions"] = double(nonFinite);
    state.counters["warnings"] = double(warnings);
    state.counters["rss_first_switch_MB"] = firstSwitchMb;
    state.counters["rss_end_MB"] = endMb;
    state.counters["rss_growth_pct"] = firstSwitchMb > 0 ? 100.0 * (endMb - firstSwitchMb) / firstSwitchMb : 0;
  }
}
BENCHMARK(BM_Soak)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

const bool kLongSoak = [] {
  if (std::getenv("SLIME_SOAK_LONG"))
    benchmark::RegisterBenchmark("BM_Soak", BM_Soak)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
