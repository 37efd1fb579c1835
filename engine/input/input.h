#pragma once
// One frame's input: touches, keys, accelerometer and typed text, pulled from one source.
#include <memory>
#include <string>

#include "common/math.h"
#include "engine/input/keyboard.h"
#include "engine/input/touch_input.h"
#include "engine/input/touch_source.h"

namespace engine {

class Input {
 public:
  /// The accelerometer reading of a device lying still upright in portrait, in g.
  static constexpr Vec3 kSteadyAcceleration{0, -1, 0};

  /// Sets the source polled by update (nullptr: no input).
  void setSource(std::unique_ptr<TouchSource> source) { source_ = std::move(source); }
  TouchSource* source() const { return source_.get(); }

  /// Polls the source once and rebuilds this frame's state; dt is the frame duration in seconds.
  void update(float dt);
  /// Applies one frame given directly (tests, or a host that polls itself).
  void apply(const InputFrame& frame, float dt);

  TouchInput& touches() { return touches_; }
  const TouchInput& touches() const { return touches_; }
  const Keyboard& keyboard() const { return keyboard_; }
  /// The latest accelerometer reading in g (x right, y up, z out of the screen).
  Vec3 acceleration() const { return acceleration_; }
  /// UTF-8 text typed this frame.
  const std::string& typedText() const { return text_; }
  /// True when the source has run out (a finished touch script).
  bool sourceFinished() const { return source_ && source_->finished(); }

 private:
  std::unique_ptr<TouchSource> source_;
  TouchInput touches_;
  Keyboard keyboard_;
  Vec3 acceleration_ = kSteadyAcceleration;
  std::string text_;
};

}  // namespace engine
