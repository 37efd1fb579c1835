#pragma once
// The frame clock: game time (scaled), real time (unscaled), frame durations and frame-rate settings.
#include <cstdint>

namespace engine {

class Time {
 public:
  /// Game time since the start, seconds (sum of scaled frame durations).
  double gameTime() const { return gameTime_; }
  /// Real time since the start, seconds (sum of unscaled frame durations).
  double realTime() const { return realTime_; }
  /// This frame's duration in game time, seconds.
  float deltaTime() const { return deltaTime_; }
  /// This frame's duration in real time, seconds.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Frames begun since the start (the first frame is 1).
  std::int64_t frameCount() const { return frameCount_; }

  /// Game-time speed; 0 pauses game time (default 1).
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  /// Frames per second the windowed loop paces to; -1 lets the platform choose (default -1).
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  /// Wait for vertical sync when presenting (default true; the platform honours it).
  bool vSync() const { return vSync_; }
  void setVSync(bool on) { vSync_ = on; }

  /// Begins a frame that lasted realDt seconds of real time (called by the engine).
  void advance(double realDt);

 private:
  double gameTime_ = 0;
  double realTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  std::int64_t frameCount_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = -1;
  bool vSync_ = true;
};

inline void Time::advance(double realDt) {
  if (realDt < 0) realDt = 0;
  ++frameCount_;
  unscaledDeltaTime_ = float(realDt);
  deltaTime_ = float(realDt * timeScale_);
  realTime_ += realDt;
  gameTime_ += realDt * timeScale_;
}

}  // namespace engine
