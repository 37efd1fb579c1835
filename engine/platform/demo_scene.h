#pragma once
// A small scene that proves the rendering layer on either backend: a lit, textured grid that
// ripples (a dynamic mesh), an orthographic camera, a directional and a point light.
//
// A program wires the layer the same way runDemoScene does:
//   engine::RunOptions options;  engine::addRunOptions(app, options);  // CLI11, then parse
//   engine::finishRunOptions(options);
//   auto platform = engine::openPlatform(options);    // window, headless, or the no-display fallback
//   engine::Renderer renderer;  renderer.init();
//   engine::FrameCapture capture(options.capture);
//   for (uint64_t frame = 1; platform->pollEvents(); ++frame) {
//     /* update */  renderer.setScreenSize(platform->screenSize());
//     renderer.render(camera, drawItems, lights);     // once per camera, lowest depth first
//     capture.afterFrame(*platform, frame);  platform->present();
//     if (options.frames && frame >= options.frames && !capture.wantsFrameAfter(frame)) break;
//   }
//   capture.finish();  renderer.shutdown();  // then print capture.written()
#include <memory>
#include <vector>

#include "engine/gfx/renderer.h"
#include "engine/platform/capture.h"
#include "engine/platform/platform.h"

namespace engine {

class DemoScene {
 public:
  /// Builds the mesh, texture and material (no GL needed yet).
  DemoScene();
  /// Moves the grid and the point light to time t (seconds).
  void update(double t);
  /// Draws into the camera's target or the screen.
  void draw(Renderer& renderer, PixelSize screen);

  Camera camera;
  std::vector<Light> lights;
  Mesh grid;
  std::vector<std::shared_ptr<Material>> materials;
  std::shared_ptr<Texture> texture;

 private:
  std::vector<Vec3> rest_;
  std::vector<Vec3> moved_;
};

/// A procedural checker-and-gradient picture for the demo and tests.
Image makeDemoTexture(int size = 256);

/// What a run of the demo does.
struct DemoRunOptions {
  uint64_t frames = 0;      ///< 0: until quit (or the last capture)
  CaptureOptions capture;
};

/// Runs the demo on the platform: renders, captures and presents each frame. Returns 0 on success.
int runDemoScene(Platform& platform, const DemoRunOptions& options);

}  // namespace engine
