#pragma once
// Starting the toy: folders, log file, services, engine, platform (window or headless), audio,
// input, the render system, the first scene, then the frame loop.
#include <memory>

#include "app/options.h"

namespace app {

/// Runs the program; returns its exit code (2 for a bad first scene or touch script, 1 when no
/// graphics context or data folder can be had).
int run(const AppOptions& options);

/// The started program, a frame at a time, for hosts whose own loop calls it (the browser's).
/// run() is start, frame until it answers false, finish.
class Session {
 public:
  /// Starts the program; nullptr (with the exit code, the reason on stderr) when it cannot.
  static std::unique_ptr<Session> start(const AppOptions& options, int& exitCode);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Runs one frame; false once the run has ended (quit, last frame, stop signal).
  bool frame();
  /// Ends the run and tears everything down in order; returns the exit code. Once only.
  int finish();

 private:
  struct State;
  explicit Session(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace app
