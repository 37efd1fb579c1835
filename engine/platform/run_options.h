#pragma once
// The program's platform and capture options, shared by every executable that opens a platform:
//   --headless  --size WxH  --frames N  --fps N
//   --screenshot FRAME:FILE (repeatable)  --record FILE.gif  --record-frames DIR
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
};

/// Parses "WxH" (both 1..16384); false when malformed.
bool parseSizeSpec(const std::string& spec, PixelSize& out);
/// Adds the options to a CLI11 app; call finishRunOptions after parsing.
void addRunOptions(CLI::App& app, RunOptions& options);
/// Turns the parsed strings into fields; false (logged) when one is malformed.
bool finishRunOptions(RunOptions& options);

}  // namespace engine
