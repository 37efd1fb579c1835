#pragma once
// Starting the toy: folders, log file, engine, the first scene, then the chosen backend.
#include "app/options.h"
#include "engine/core/engine.h"

namespace app {

/// Runs the program; returns its exit code (2 when the first scene cannot be loaded).
int run(const AppOptions& options);

/// The frame loops, one per backend; each returns the exit code.
int runHeadless(engine::Engine& engine, const AppOptions& options);
int runWindowed(engine::Engine& engine, const AppOptions& options);

}  // namespace app
