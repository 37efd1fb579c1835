// gfx-demo: the demo scene on the window or headless backend, with the capture options.
#include <CLI/CLI.hpp>

#include "engine/core/log.h"
#include "engine/platform/demo_scene.h"
#include "engine/platform/run_options.h"

int main(int argc, char** argv) {
  CLI::App app{"Rendering demo: a lit, textured grid"};
  engine::RunOptions options;
  options.platform.title = "gfx-demo";
  engine::addRunOptions(app, options);
  bool fallback = false;
  app.add_flag("--fallback-headless", fallback, "Run headless when no window can be opened");
  CLI11_PARSE(app, argc, argv);
  if (!engine::finishRunOptions(options)) return 2;
  options.platform.fallbackToHeadless = fallback;
  // openPlatform takes the options by reference and may fill in the frame count and captures when
  // it falls back to headless, so options.frames and options.capture are read only after it
  // returns.
  auto platform = engine::openPlatform(options);
  if (!platform) return 1;
  return engine::runDemoScene(*platform, {.frames = options.frames, .capture = options.capture});
}
