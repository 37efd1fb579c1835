// A headless frame of the demo scene at 1080 x 1920, and many small objects sharing a mesh and a
// material through the render system (instanced against separate draws). Each iteration waits
// for the GPU (glFinish), so the time is the whole frame.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/components/components.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/gfx/gpu.h"
#include "engine/platform/platform.h"

namespace {

const std::string kContent = std::string(SLIME_SOURCE_DIR) + "/content";

engine::Platform* platform() {
  static std::unique_ptr<engine::Platform> p = [] {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = {1080, 1920};
    return engine::createPlatform(o);
  }();
  return p.get();
}

struct World {
  engine::Engine engine{{.resourceRoot = kContent + "/resources"}};
  engine::components::RenderSystem render;
  bool ok = false;
  World() {
    engine::components::registerAll(engine);
    ok = platform() && render.init();
    engine.setHooks({.render = [this] { render.render(engine.scene(), platform()->screenSize()); }});
  }
  ~World() {
    engine.scene().clearAll();
    render.shutdown();
  }
};

void BM_DemoSceneFrame(benchmark::State& state) {
  World w;
  if (!w.ok || !w.engine.loadScene(kContent + "/scenes/demo.json")) return state.SkipWithError("no scene or context");
  for (auto _ : state) {
    w.engine.frame(1.0 / 40);
    glFinish();
  }
  state.counters["drawCalls"] = w.render.stats().drawCalls;
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond);

// range(0) objects on a 1080 x 1920 screen sharing one mesh and material: range(2) = 0 the beads
// (224 triangles), 1 the glitter flakes (24 triangles); range(1) = 1 batches them, 0 draws each alone.
void BM_EmbeddedObjects(benchmark::State& state) {
  World w;
  if (!w.ok) return state.SkipWithError("no context");
  std::string objects = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"type": "Camera"}]}, {"name": "Sun", "rotation": [30, -30, 0], "components": [{"type": "Light"}]},
    {"name": "Slime", "children": [)";
  const int n = static_cast<int>(state.range(0));
  const std::string kind = state.range(2) ? "Glitter" : "Beads";
  for (int i = 0; i < n; ++i) {
    const float x = -2.5f + 5.0f * float(i % 25) / 24, y = -4.5f + 9.0f * float(i / 25) / float(n / 25);
    objects += std::string(i ? "," : "") + R"({"name": "Bead", "position": [)" + std::to_string(x) + ", " +
               std::to_string(y) + R"(, -0.2], "rotation": [0, 0, )" + std::to_string(i * 37 % 360) +
               R"(], "components": [{"type": "MeshFilter", "fields": {"mesh": "Meshes/)" + kind + R"("}},
                  {"type": "MeshRenderer", "fields": {"materials": ["Materials/)" + kind + R"("]}}]})";
  }
  objects += "]}";
  engine::log::Capture quiet;  // the content material's shader may not be built in
  if (!engine::loadSceneText(w.engine, R"({"objects": [)" + objects + "]}", "bench")) return state.SkipWithError("scene");
  w.render.renderer().settings.instancing = state.range(1) != 0;
  for (auto _ : state) {
    w.engine.frame(1.0 / 40);
    glFinish();
  }
  state.counters["drawCalls"] = w.render.stats().drawCalls;
  state.counters["objects"] = w.render.stats().objects;
}
BENCHMARK(BM_EmbeddedObjects)
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The CPU side alone: walking 1,000 renderers into draw items (no camera, nothing drawn).
void BM_CollectWithoutCamera(benchmark::State& state) {
  World w;
  if (!w.ok) return state.SkipWithError("no context");
  auto& scene = w.engine.scene();
  auto mesh = w.engine.resources().load<engine::Mesh>("Meshes/Beads");
  auto* root = scene.createObject("Slime");
  for (int i = 0; i < 1000; ++i) {
    auto* o = scene.createObject("Bead", root);
    o->addComponent<engine::components::MeshFilter>()->setMesh(mesh);
    o->addComponent<engine::components::MeshRenderer>()->setMaterial(std::make_shared<engine::Material>("lit"));
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::components::MeshRenderer::allRenderers(scene).size());
}
BENCHMARK(BM_CollectWithoutCamera)->Unit(benchmark::kMicrosecond);

}  // namespace
