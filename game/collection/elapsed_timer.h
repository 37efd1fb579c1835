#pragma once
// A real-time stopwatch for timing log lines, and the one path to the analytics service.
#include <functional>
#include <string_view>

#include "engine/services/services.h"

namespace game {

/// Seconds of real time since the program started (monotonic; runs on while the game is paused).
double RealTimeSeconds();

/// A stopwatch with laps; readings in seconds of real time.
class ElapsedTimer {
 public:
  using Clock = std::function<double()>;  // seconds

  /// A new running timer (the static start).
  static ElapsedTimer Start(Clock clock = RealTimeSeconds) { return ElapsedTimer(std::move(clock)); }

  /// Seconds since the start or last reset; restarts the timer.
  float Reset();
  /// Seconds since the last lap; starts a new lap.
  float Duration();
  /// Length of the last lap.
  float Last() const { return lastDuration; }
  /// Seconds since the start or last reset.
  float Total() const;
  /// Starts a new lap without reporting.
  void InitDuration();

  float start = 0;         // reading at the start or last reset, s
  float now = 0;           // reading at the last lap, s
  float lastDuration = 0;  // length of the last lap, s

 private:
  explicit ElapsedTimer(Clock clock);
  float Read() const { return static_cast<float>(clock_()); }
  Clock clock_;
};

/// Sends the event to the analytics service; a failure logs
/// "Analytics event failed for '<name>'. Result: <code name>". Returns the service's code.
engine::AnalyticsResult AnalyticsEvent(std::string_view name, const engine::AnalyticsFields& eventData);

}  // namespace game
