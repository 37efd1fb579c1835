/*
 * Builds a rippling, lit checker grid and runs the loop that animates, draws, captures and
 * presents it. The constructor keeps the flat vertices, and each update recomputes the moved ones
 * from them and the given time. The loop ends on quit, on a failed start, or once the frame limit
 * and the pending captures are done.
 */
#include "engine/platform/demo_scene.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

Image makeDemoTexture(int size) {
  Image img = Image::filled(size, size, 0, 0, 0);
  // At least 1, since a size below 8 would otherwise divide by zero in the loop; 256 gives cells
  // of 32 pixels, 8 by 8.
  const int cell = std::max(size / 8, 1);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = img.at(x, y);
      const bool odd = ((x / cell) + (y / cell)) % 2 == 1;
      // u and v stay below 1, so the largest sums below stay under 240 and fit a byte.
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      p[0] = static_cast<uint8_t>(odd ? 120 + 120 * u : 230);
      p[1] = static_cast<uint8_t>(odd ? 200 - 80 * v : 150 + 60 * v);
      p[2] = static_cast<uint8_t>(odd ? 230 : 170 + 60 * u);
      p[3] = 255;
    }
  return img;
}

DemoScene::DemoScene() {
  camera.position = {0, 0, -10};
  camera.orthographicSize = 5;
  camera.backgroundColor = {0.12f, 0.10f, 0.18f, 1};
  lights.push_back({.type = LightType::Directional, .rotation = quatFromEuler({30, -30, 0}),
                    .color = {1, 0.96f, 0.9f, 1}, .intensity = 0.7f});
  lights.push_back({.type = LightType::Point, .position = {1.5f, 2, -2.5f}, .color = {0.6f, 0.8f, 1, 1},
                    .intensity = 0.5f, .range = 6});
  buildGrid(grid, 40, 72, 5, 9);
  grid.markDynamic();
  grid.name = "DemoGrid";
  // Displacement starts from this copy every time, so it does not build up over frames.
  rest_ = grid.vertices();
  moved_ = rest_;
  texture = Texture::fromImage(makeDemoTexture(), "DemoChecker");
  auto m = std::make_shared<Material>("lit");
  m->name = "Demo";
  m->setMainTexture(texture);
  m->setFloat("_Glossiness", 0.7f);
  m->setColor({0.85f, 0.85f, 0.85f, 1});
  m->mainTextureScale = {1, 1.8f};
  materials.push_back(m);
  // Needs rest_ and lights[1] to be filled already.
  update(0);
}

void DemoScene::update(double t) {
  const float ft = static_cast<float>(t);
  for (size_t i = 0; i < rest_.size(); ++i) {
    const Vec3 r = rest_[i];
    // Distance in the grid's plane from the point (0, 1). At d = 0 and t = 0 the ripple is 0 and
    // the dent gives z = -0.8.
    const float d = std::sqrt(r.x * r.x + (r.y - 1) * (r.y - 1));
    // A ripple from above the centre, plus a soft dent.
    moved_[i] = {r.x, r.y, 0.35f * std::sin(3.0f * d - 4.0f * ft) * std::exp(-0.3f * d) - 0.8f * std::exp(-d * d)};
  }
  grid.setVertices(moved_);
  grid.recalculateNormals();
  grid.recalculateBounds();
  // Index 1 is the point light, as the constructor pushes the directional one first.
  lights[1].position = {2.0f * std::cos(ft), 2 + 1.5f * std::sin(ft * 0.7f), -2.5f};
}

void DemoScene::draw(Renderer& renderer, PixelSize screen) {
  renderer.setScreenSize(screen);
  DrawItem item{.mesh = &grid, .materials = materials, .model = glm::mat4(1.0f), .layer = 0};
  renderer.render(camera, std::span<const DrawItem>(&item, 1), lights);
}

int runDemoScene(Platform& platform, const DemoRunOptions& options) {
  Renderer renderer;
  if (!renderer.init()) return 1;
  DemoScene scene;
  FrameCapture capture(options.capture);
  log::infof("Demo: {}", platform.describe());
  for (uint64_t frame = 1;; ++frame) {
    if (!platform.pollEvents()) break;
    scene.update(platform.time());
    scene.draw(renderer, platform.screenSize());
    capture.afterFrame(platform, frame);
    platform.present();
    renderer.renderTargets().endFrame();
    // A pending capture outlasts the frame limit: with 90 frames and a screenshot of frame 120,
    // the loop runs on to 120.
    if (options.frames > 0 && frame >= options.frames && !capture.wantsFrameAfter(frame)) break;
    // Without a limit, a run that only takes screenshots ends after the last one, while a GIF or
    // frame folder records until quit.
    if (options.frames == 0 && capture.active() && options.capture.recordGif.empty() &&
        options.capture.recordFrames.empty() && !capture.wantsFrameAfter(frame))
      break;
  }
  capture.finish();
  for (const auto& f : capture.written()) log::infof("Wrote {}", f.string());
  renderer.shutdown();
  return 0;
}

}  // namespace engine
