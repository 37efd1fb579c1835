// Rendering and codec figures: headless start to first frame, a demo frame at the phone size,
// screen PNG encode at a fast level, icon JPEG encode, 1,000 instanced vs separate draws, the CPU
// side of drawing the 41 x 82 body as a smooth surface.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/gif.h"
#include "engine/gfx/image.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/surface_patch.h"
#include "engine/platform/demo_scene.h"
#include "engine/platform/platform.h"

namespace {

using namespace engine;

Platform& sharedPlatform() {
  static std::unique_ptr<Platform> p = createPlatform({.headless = true, .size = {1080, 1920}});
  return *p;
}

void glFinishAll() { glFinish(); }

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
  log::setStderrLevel(log::Level::Warning);
  for (auto _ : state) {
    auto p = createPlatform({.headless = true, .size = {1080, 1920}});
    Renderer r;
    r.init();
    DemoScene scene;
    scene.draw(r, p->screenSize());
    auto img = p->readScreen();
    benchmark::DoNotOptimize(img);
    p->present();
    r.shutdown();
  }
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DemoFrame1080x1920(benchmark::State& state) {
  log::setStderrLevel(log::Level::Warning);
  Platform& p = sharedPlatform();
  Renderer r;
  r.init();
  DemoScene scene;
  double t = 0;
  for (auto _ : state) {
    scene.update(t += 1.0 / 60);
    scene.draw(r, p.screenSize());
    glFinishAll();
    p.present();
  }
  r.shutdown();
}
BENCHMARK(BM_DemoFrame1080x1920)->Unit(benchmark::kMillisecond);

Image screenImage() {
  Platform& p = sharedPlatform();
  Renderer r;
  r.init();
  DemoScene scene;
  scene.draw(r, p.screenSize());
  auto img = p.readScreen();
  r.shutdown();
  return *img;
}

void BM_PngEncodeScreenFast(benchmark::State& state) {
  const Image img = screenImage();
  size_t bytes = 0;
  for (auto _ : state) bytes = encodePng(img, static_cast<int>(state.range(0)))->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeScreenFast)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_JpegEncode256q75(benchmark::State& state) {
  const Image img = resizeImage(screenImage(), 256, 256);
  size_t bytes = 0;
  for (auto _ : state) bytes = encodeJpeg(img, 75)->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JpegEncode256q75)->Unit(benchmark::kMicrosecond);

void BM_ManySmallMeshes(benchmark::State& state) {
  log::setStderrLevel(log::Level::Warning);
  sharedPlatform();
  Renderer r;
  r.init();
  r.settings.instancing = state.range(0) != 0;
  Mesh quad;
  buildGrid(quad, 2, 2, 1, 1);
  auto lit = std::make_shared<Material>("lit");
  std::vector<std::shared_ptr<Material>> mats{lit};
  std::vector<DrawItem> items;
  for (int i = 0; i < 1000; ++i)
    items.push_back({&quad, mats, trs({-2.5f + 0.16f * (i % 32), -4.5f + 0.28f * (i / 32), 0}, {}, {0.1f, 0.1f, 1})});
  Camera cam;
  cam.targetTexture = Texture::createRenderTarget(128, 128);  // small: measure submission, not fill
  Light light;
  for (auto _ : state) {
    r.render(cam, items, std::span(&light, 1));
    glFinishAll();
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
  r.shutdown();
}
BENCHMARK(BM_ManySmallMeshes)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame's hand-over of a moved 41 x 82 body to its smooth surface: the grid's positions and
// texture coordinates packed and uploaded (what the renderer adds to the mesh upload per frame).
void BM_SurfacePatchFrameData(benchmark::State& state) {
  log::setStderrLevel(log::Level::Warning);
  sharedPlatform();
  Mesh body;
  buildGrid(body, 40, 81, 8.5f, 17.0f);
  body.setGridLayout(41, 82);
  body.markDynamic();
  std::vector<Vec3> moved = body.vertices();
  float t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t += 0.01f;
    for (size_t k = 0; k < moved.size(); ++k) moved[k].z = 0.05f * std::sin(t + 0.1f * static_cast<float>(k));
    body.setVertices(moved);
    state.ResumeTiming();
    SurfacePatch* patch = body.surfacePatch(3);
    benchmark::DoNotOptimize(patch && patch->bind(0));
  }
  glFinishAll();
}
BENCHMARK(BM_SurfacePatchFrameData)->Unit(benchmark::kMicrosecond);

}  // namespace
