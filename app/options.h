#pragma once
// The command line of the program.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/gfx/screen.h"
#include "engine/platform/capture.h"

namespace app {

/// Everything the command line sets. Options of other subsystems go in their own part below.
struct AppOptions {
  // Running.
  bool headless = false;                 // --headless: offscreen, fixed frame time, no sleeping
  std::int64_t frames = -1;              // --frames N: stop after N frames (-1: until quit)
  std::uint64_t seed = 0;                // --seed N: the random generator's seed
  double fixedDt = 1.0 / 40.0;           // --fixed-dt S: headless frame time, seconds
  std::filesystem::path scene;           // --scene FILE: start in this scene file (default: build index 0)
  std::int64_t holdSceneLoad = 0;        // --hold-scene-load N: scene changes wait until frame N
  // Folders.
  std::filesystem::path dataDir;         // --data-dir DIR: the persistent data folder
  std::filesystem::path appFiles;        // --app-files DIR: the read-only app files
  bool authoring = false;                // --authoring: behave as the authoring environment
  // Rendering.
  engine::PixelSize size{};              // --size WxH: screen pixels (0 x 0: window 540x960, headless 1080x1920)
  std::vector<engine::ScreenshotRequest> screenshots;  // --screenshot FRAME:FILE (repeatable), PNG
  std::filesystem::path recordGif;       // --record FILE.gif: an animated GIF of the run
  std::filesystem::path recordFrames;    // --record-frames DIR: every frame as a numbered PNG
  // Input and audio.
  std::filesystem::path script;          // --script FILE: a touch script (JSON Lines) instead of the window's input
  std::filesystem::path audioOut;        // --audio-out FILE: a WAV of everything heard (headless)
  // Photos.
  std::filesystem::path picturesDir;     // --pictures-dir DIR: the picker's folder and where shares are saved
  std::filesystem::path photo;           // --photo FILE: answers the next picture request with FILE
  // Simulation.
  std::optional<bool> simWorker;         // --sim-worker on|off: sets the kernel's worker thread setting
  // Advertising.
  std::string ads;                       // --ads house|none|unavailable (empty: the "AdsProvider" setting, else house)
  // As typed, checked after parsing.
  std::string sizeSpec;
  std::vector<std::string> screenshotSpecs;
  std::string simWorkerSpec;
};

/// Registers the core options (running, folders) on the parser.
void addCoreOptions(CLI::App& cli, AppOptions& options);
/// Registers the rendering options (--size, --screenshot, --record, --record-frames).
void addRenderOptions(CLI::App& cli, AppOptions& options);
/// Registers the input and audio options (--script, --audio-out).
void addInputOptions(CLI::App& cli, AppOptions& options);
/// Registers the photo options (--pictures-dir, --photo).
void addPhotoOptions(CLI::App& cli, AppOptions& options);

/// Registers the advertising option (--ads).
void addAdOptions(CLI::App& cli, AppOptions& options);

/// The whole command line on the parser: every option group above, --help and --version. The
/// manual page is written from the same table.
void describeCommandLine(CLI::App& cli, AppOptions& options);

/// Options, or the exit code when the program should end now (0 after --help or --version,
/// 2 for bad arguments, with the reason on stderr).
struct ParsedOptions {
  std::optional<AppOptions> options;
  int exitCode = 0;
};
ParsedOptions parseCommandLine(int argc, char** argv);

}  // namespace app
