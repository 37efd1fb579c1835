/*
 * Passes one polled frame, or an empty one without a source, to the touch, key, acceleration and
 * text state.
 */
#include "engine/input/input.h"

namespace engine {

void Input::update(float dt) {
  apply(source_ ? source_->poll() : InputFrame{}, dt);
}

void Input::apply(const InputFrame& frame, float dt) {
  touches_.beginFrame(frame.touches, dt);
  touches_.setWheel(frame.wheel);
  keyboard_.beginFrame(frame.keys);
  // A frame without a reading keeps the last one.
  if (frame.acceleration) acceleration_ = *frame.acceleration;
  text_ = frame.text;
}

}  // namespace engine
