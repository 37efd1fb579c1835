#include "app/options.h"

namespace app {

void addCoreOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window: offscreen, fixed frame time, no sleeping");
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs, seconds")->check(CLI::PositiveNumber);
  cli.add_option("--scene", o.scene, "Start in this scene file instead of scene 0");
  cli.add_option("--data-dir", o.dataDir, "Persistent data folder");
  cli.add_option("--app-files", o.appFiles, "Read-only app files folder");
  cli.add_flag("--authoring", o.authoring, "Behave as the authoring environment");
}

// The rendering backend adds its options here.
void addRenderOptions(CLI::App&, AppOptions&) {}

// The input and audio backends add their options here.
void addInputOptions(CLI::App&, AppOptions&) {}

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
  return {std::move(options), 0};
}

}  // namespace app
