#pragma once
// Starting the toy: folders, log file, services, engine, platform (window or headless), audio,
// input, the render system, the first scene, then the frame loop.
#include "app/options.h"

namespace app {

/// Runs the program; returns its exit code (2 for a bad first scene or touch script, 1 when no
/// graphics context or data folder can be had).
int run(const AppOptions& options);

}  // namespace app
