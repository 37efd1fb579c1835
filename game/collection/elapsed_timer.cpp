/*
 * Measures laps and totals on a replaceable clock, and logs analytics events that fail. Duration
 * moves only the lap mark while Reset moves both marks, so laps read 2 s and 5 s after the start
 * give 2 and 3 while Total says 5.
 */
#include "game/collection/elapsed_timer.h"

#include <chrono>

#include "engine/core/log.h"

namespace game {

double RealTimeSeconds() {
  // Fixed by the first call, so readings count from that call.
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

ElapsedTimer::ElapsedTimer(Clock clock) : clock_(std::move(clock)) {
  // Calling an empty std::function throws, so an empty clock falls back to real time.
  if (!clock_) clock_ = RealTimeSeconds;
  start = now = Read();
}

float ElapsedTimer::Reset() {
  const float t = Read();
  const float total = t - start;
  start = now = t;
  lastDuration = 0;
  return total;
}

float ElapsedTimer::Duration() {
  const float t = Read();
  lastDuration = t - now;
  now = t;
  return lastDuration;
}

float ElapsedTimer::Total() const { return Read() - start; }

void ElapsedTimer::InitDuration() { now = Read(); }

engine::AnalyticsResult AnalyticsEvent(std::string_view name, const engine::AnalyticsFields& eventData) {
  const engine::AnalyticsResult code = engine::services().analytics().send(name, eventData);
  if (code != engine::AnalyticsResult::Success)
    engine::log::warningf("Analytics event failed for '{}'. Result: {}", name,
                          engine::analyticsResultName(code));
  return code;
}

}  // namespace game
