#pragma once
// The program's window and frame clock behind one interface, with two backends: an SDL window
// (GL 3.3 core, or GLES 3.0) and a headless twin on SDL's offscreen driver. Code outside the
// backends never asks which one it runs on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/gfx/screen.h"

union SDL_Event;

namespace engine {

/// How to start the platform.
struct PlatformOptions {
  bool headless = false;            ///< offscreen context, fixed frame time, no sleeping
  PixelSize size{};                 ///< 0 x 0: window 540 x 960, headless 1080 x 1920
  std::string title = "Slime";      ///< window title
  int targetFrameRate = 60;         ///< frames per second
  bool fallbackToHeadless = false;  ///< start headless when no window can be opened
  bool requireDisplay = false;      ///< the window fails on a display-less video driver
  bool mouseTouchEvents = true;     ///< the mouse also sends finger events
  bool preferGles = false;          ///< try GLES 3.0 before desktop GL 3.3 core
};

class Platform {
 public:
  virtual ~Platform() = default;

  /// Handles pending events (listeners see every one); false once quit was asked for.
  virtual bool pollEvents() = 0;
  /// Shows the drawn frame, then waits until the next frame is due (the headless twin never waits).
  virtual void present() = 0;
  /// Waits until the next frame is due without showing anything: the last frame stays on screen.
  virtual void skipPresent() = 0;
  /// Drawable size in pixels (HiDPI aware).
  virtual PixelSize screenSize() const = 0;
  /// Seconds since start: real time in a window, frames x fixed step headless.
  virtual double time() const = 0;
  /// Seconds the last frame took (fixed headless).
  virtual double frameTime() const = 0;
  /// Frames presented so far.
  virtual uint64_t frameCount() const = 0;
  /// Pixels of the frame drawn so far (call before present), top row first.
  virtual std::optional<Image> readScreen() = 0;
  /// Describes the context for logs ("window, OpenGL 4.5 ...").
  virtual std::string describe() const = 0;

  void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }
  int targetFrameRate() const { return targetFrameRate_; }
  bool quitRequested() const { return quit_; }
  /// Events handled so far that may change the picture (input, window changes; not a bare
  /// pointer move or a sensor reading): a window at rest redraws when this moves.
  uint64_t eventCount() const { return eventCount_; }
  void requestQuit() { quit_ = true; }

  /// Registers a listener for raw SDL events (the touch source uses it); returns its handle.
  int addSdlEventListener(std::function<void(const SDL_Event&)> listener);
  void removeSdlEventListener(int handle);

 protected:
  void dispatch(const SDL_Event& event);
  int targetFrameRate_ = 60;
  bool quit_ = false;
  uint64_t eventCount_ = 0;

 private:
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
  int nextListener_ = 1;
};

/// Opens the platform the options ask for; nullptr (logged) when no context can be made.
std::unique_ptr<Platform> createPlatform(const PlatformOptions& options = {});

}  // namespace engine
