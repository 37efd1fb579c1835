#pragma once
// The window's input source: SDL mouse, multi-touch fingers, keyboard, text and accelerometer.
//
// The host hands every SDL event to handleEvent (the platform's event listener) and tells the
// source the window's size in points and its drawable size in pixels; positions come out in
// drawable pixels with the origin at the bottom left and y up.
//
// The mouse is one touch while the left or right button is held. A second, mirrored finger (the
// mouse point reflected through the window's centre) is added while the right button is held, or
// while the mirror key is held with the left button, so a desktop without a touchscreen can pinch.
// Touchscreen fingers are their own touches. Touches synthesised by SDL from one another (mouse
// from touch, touch from mouse) are ignored, so nothing is counted twice.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/input/touch_source.h"

namespace engine {

/// Settings of the SDL source.
struct SdlTouchSourceDesc {
  std::string mirrorKey = "M";  ///< key that adds the mirrored finger while the left button is held
  bool useAccelerometer = true; ///< open SDL's first accelerometer when there is one
};

/// The key name the keyboard uses for an SDL scancode ("LeftShift", "Tab", "N", ...).
std::string keyNameFromScancode(SDL_Scancode code);

class SdlTouchSource final : public TouchSource {
 public:
  explicit SdlTouchSource(SdlTouchSourceDesc desc = {});
  ~SdlTouchSource() override;
  SdlTouchSource(const SdlTouchSource&) = delete;
  SdlTouchSource& operator=(const SdlTouchSource&) = delete;

  /// Sets the window size in points and its drawable size in pixels (they differ on HiDPI screens).
  /// Until it is called, the sizes are read from the window an event names (and again on resize).
  void setWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  /// Takes one SDL event; events that are not input are ignored.
  void handleEvent(const SDL_Event& e);

  InputFrame poll() override;

  /// True when an accelerometer was opened.
  bool hasAccelerometer() const { return sensor_ != nullptr; }

 private:
  Vec2 fromWindowPoint(float x, float y) const;
  Vec2 fromNormalised(float x, float y) const;
  Vec2 mirrored(Vec2 p) const;
  int allocateIndex();
  void emit(int index, TouchPhase phase, Vec2 p);
  void updateMirror();
  void readMetrics(Uint32 windowId);
  void releaseEverything();

  SdlTouchSourceDesc desc_;
  std::string mirrorKeyCanonical_;
  int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
  bool metricsSet_ = false;  // by setWindowMetrics; then events never override them
  std::vector<std::string> keysHeld_;  // key names, to release them when focus is lost

  InputFrame pending_;
  std::vector<int> usedIndices_;   // indices of live touches and of those lifted since the last poll
  std::vector<int> freeAtPoll_;    // lifted since the last poll; reusable after it
  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // (touch id, finger id) -> index

  bool leftHeld_ = false, rightHeld_ = false, mirrorKeyHeld_ = false;
  Vec2 mousePos_;
  int mouseIndex_ = -1, mirrorIndex_ = -1;

  SDL_Sensor* sensor_ = nullptr;
  bool initedSensors_ = false;
  // In a browser: the last device-motion reading (accelerometer with gravity, m/s^2), if any came.
  std::optional<Vec3> browserMotion_;
  bool browserMotionNew_ = false;
  friend struct BrowserMotion;
};

}  // namespace engine
