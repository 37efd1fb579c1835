// Frame-loop overhead: an empty scene, and a scene of 2,000 objects with one component each.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Spin : engine::Component {
  float angle = 0;
  void update() override { angle += time().deltaTime(); }
};

void BM_EmptySceneFrame(benchmark::State& state) {
  engine::Engine eng;
  for (auto _ : state) eng.frame(1.0 / 40);
}
BENCHMARK(BM_EmptySceneFrame);

// Objects in a shallow tree (40 parents of 49 children, plus the parents), each with a component.
void BM_SceneFrame(benchmark::State& state) {
  engine::Engine eng;
  const int count = int(state.range(0));
  engine::GameObject* parent = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 0) parent = eng.scene().createObject("Group");
    engine::GameObject* o = i % 50 == 0 ? parent : eng.scene().createObject("Item", parent);
    o->addComponent<Spin>();
  }
  for (auto _ : state) eng.frame(1.0 / 40);
  state.counters["objects"] = double(eng.scene().objectCount());
}
BENCHMARK(BM_SceneFrame)->Arg(2000);

// 2,000 objects that each resume one sequence per frame.
struct Ticker : engine::Component {
  int ticks = 0;
  void start() override { startSequence(run()); }
  engine::Sequence run() {
    for (;;) {
      ++ticks;
      co_await engine::nextFrame();
    }
  }
};

void BM_SequencesFrame(benchmark::State& state) {
  engine::Engine eng;
  for (int i = 0; i < state.range(0); ++i) eng.scene().createObject("T")->addComponent<Ticker>();
  for (auto _ : state) eng.frame(1.0 / 40);
}
BENCHMARK(BM_SequencesFrame)->Arg(2000);

// Instantiating a template of one object and one child, then destroying the copies.
void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::Engine eng;
  engine::GameObject* tmpl = eng.scene().createTemplate("Bead");
  eng.scene().createObject("Shine", tmpl);
  engine::GameObject* parent = eng.scene().createObject("Slime");
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) eng.scene().instantiate(*tmpl, parent);
    for (engine::GameObject* c : std::vector<engine::GameObject*>(parent->children())) eng.scene().destroy(c);
    eng.frame(1.0 / 40);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace

namespace {

struct Tagged : engine::Component {
  float speed = 0;
  engine::ObjectId target;
  static void describe(engine::ComponentInfo& info) {
    info.field("speed", &Tagged::speed).field("target", &Tagged::target);
  }
};

// Loading a scene file of 2,000 objects (40 groups of 50), each with a component and two fields.
void BM_LoadScene(benchmark::State& state) {
  nlohmann::json groups = nlohmann::json::array();
  for (int g = 0; g < 40; ++g) {
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 49; ++i)
      children.push_back({{"name", "Item"},
                          {"position", {i, g, 0}},
                          {"components", {{{"type", "Tagged"}, {"fields", {{"speed", 1.5}, {"target", {{"ref", "Group"}}}}}}}}});
    groups.push_back({{"name", "Group"}, {"children", children}, {"components", {{{"type", "Tagged"}}}}});
  }
  std::string text = nlohmann::json{{"objects", groups}}.dump();
  engine::Engine eng;
  eng.registry().add<Tagged>("Tagged");
  for (auto _ : state) {
    engine::LoadResult r = engine::loadSceneText(eng, text, "bench.json", /*replace=*/true);
    if (!r) state.SkipWithError(r.error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LoadScene);

}  // namespace
