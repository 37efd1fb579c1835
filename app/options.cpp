#include "app/options.h"

#include <cstdio>

#include "engine/platform/run_options.h"

namespace app {

void addCoreOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window: offscreen, fixed frame time, no sleeping");
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs, seconds")->check(CLI::PositiveNumber);
  cli.add_option("--scene", o.scene, "Start in this scene file instead of the first scene");
  cli.add_option("--hold-scene-load", o.holdSceneLoad,
                 "Keep scene changes waiting until this frame (to look at or answer the launch scene)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", o.dataDir, "Persistent data folder");
  cli.add_option("--app-files", o.appFiles, "Read-only app files folder");
  cli.add_flag("--authoring", o.authoring, "Behave as the authoring environment");
}

void addRenderOptions(CLI::App& cli, AppOptions& o) {
  cli.add_option("--size", o.sizeSpec, "Screen size WxH in pixels (window 540x960, headless 1080x1920)");
  cli.add_option("--screenshot", o.screenshotSpecs, "FRAME:FILE: a PNG of that frame (repeatable)");
  cli.add_option("--record", o.recordGif, "Record an animated GIF to FILE.gif");
  cli.add_option("--record-frames", o.recordFrames, "Write every frame as a PNG into DIR");
}

void addInputOptions(CLI::App& cli, AppOptions& o) {
  cli.add_option("--script", o.script, "Touch script (JSON Lines, one line per frame) to play instead of live input");
  cli.add_option("--audio-out", o.audioOut, "Write everything heard to this WAV file (headless runs)");
}

namespace {

// Turns the typed size and screenshot specs into values; the reason on stderr when one is malformed.
bool finishOptions(AppOptions& o) {
  if (!o.sizeSpec.empty() && !engine::parseSizeSpec(o.sizeSpec, o.size)) {
    std::fprintf(stderr, "--size expects WxH (1..16384 each), got \"%s\"\n", o.sizeSpec.c_str());
    return false;
  }
  for (const auto& spec : o.screenshotSpecs) {
    auto r = engine::parseScreenshotSpec(spec);
    if (!r) {
      std::fprintf(stderr, "--screenshot expects FRAME:FILE with FRAME from 1, got \"%s\"\n", spec.c_str());
      return false;
    }
    o.screenshots.push_back(*r);
  }
  return true;
}

}  // namespace

ParsedOptions parseCommandLine(int argc, char** argv) {
  CLI::App cli{"slime: a slime toy"};
  cli.set_version_flag("--version", std::string("slime ") + SLIME_VERSION);
  AppOptions options;
  addCoreOptions(cli, options);
  addRenderOptions(cli, options);
  addInputOptions(cli, options);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);  // help and version to stdout, errors to stderr
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  if (!finishOptions(options)) return {std::nullopt, 2};
  return {std::move(options), 0};
}

}  // namespace app
