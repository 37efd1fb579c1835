#pragma once
// The program's platform and capture options, shared by every executable that opens a platform:
//   --headless  --size WxH  --frames N  --fps N
//   --screenshot FRAME:FILE (repeatable)  --record FILE.gif  --record-frames DIR
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/platform/capture.h"
#include "engine/platform/platform.h"

namespace engine {

struct RunOptions {
  PlatformOptions platform;
  uint64_t frames = 0;                  ///< 0: run until quit
  CaptureOptions capture;
  std::vector<std::string> screenshotSpecs;
  std::string sizeSpec;
  std::filesystem::path fallbackFolder = ".";  ///< where a run without a display writes its captures
  uint64_t fallbackFrames = 90;                ///< frames of a run without a display
};

/// Parses "WxH" (both 1..16384); false when malformed.
bool parseSizeSpec(const std::string& spec, PixelSize& out);
/// Adds the options to a CLI11 app; call finishRunOptions after parsing.
void addRunOptions(CLI::App& app, RunOptions& options);
/// Turns the parsed strings into fields; false (logged) when one is malformed.
bool finishRunOptions(RunOptions& options);
/// Opens the platform the options ask for. When a window was asked for with fallbackToHeadless
/// and no display exists, runs headless instead for fallbackFrames frames, recording
/// "slime-run.gif" and a screenshot "slime-run.png" of the last frame into fallbackFolder (unless
/// captures were asked for), and says so in the log. nullptr when nothing can be opened.
std::unique_ptr<Platform> openPlatform(RunOptions& options);

}  // namespace engine
