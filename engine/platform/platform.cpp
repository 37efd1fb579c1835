#include "engine/platform/platform.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include "engine/core/log.h"
#include "engine/gfx/gpu.h"

namespace engine {

int Platform::addSdlEventListener(std::function<void(const SDL_Event&)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Platform::removeSdlEventListener(int handle) {
  std::erase_if(listeners_, [&](const auto& l) { return l.first == handle; });
}

namespace {

// Whether an event can change what is on screen: not a pointer moving with no button held, a
// sensor reading (a phone's accelerometer reports all the time), or a change no picture shows.
bool MayChangePicture(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.state != 0;
    case SDL_SENSORUPDATE:
    case SDL_KEYMAPCHANGED:
    case SDL_CLIPBOARDUPDATE:
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
      return false;
    case SDL_WINDOWEVENT:
      return e.window.event != SDL_WINDOWEVENT_MOVED && e.window.event != SDL_WINDOWEVENT_ENTER &&
             e.window.event != SDL_WINDOWEVENT_LEAVE;
    default: return true;
  }
}

}  // namespace

void Platform::dispatch(const SDL_Event& event) {
  if (MayChangePicture(event)) ++eventCount_;
  // Copy: a listener may remove itself.
  auto listeners = listeners_;
  for (auto& [h, fn] : listeners) fn(event);
}

namespace {

#ifdef __EMSCRIPTEN__
// In a browser the context is WebGL 2 (OpenGL ES 3.0), and the page's animation frames pace the
// loop: sleeping there would only block the page.
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

// SDL unloads the GL driver with the video subsystem; Mesa's EGL keeps heap blocks reachable
// only from its own globals, so after the unload leak checkers report them. Pin every library
// loaded at the first context for the life of the process instead.
void pinLoadedLibraries() {
  if (kBrowser) return;  // nothing is loaded at run time in a browser
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Shared by both backends: SDL video, one GL context, events and read-back.
class SdlPlatformBase : public Platform {
 public:
  SdlPlatformBase(bool headless, int fps) : headless_(headless) { setTargetFrameRate(fps); }
  ~SdlPlatformBase() override {
    if (context_) {
      gpu::contextDestroyed();
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (headless_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window may use the display again
  }

  bool start(const PlatformOptions& o) {
    if (headless_) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (o.mouseTouchEvents) SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      log::errorf("Platform: cannot start video ({})", SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless_ && (o.requireDisplay || o.fallbackToHeadless) && driver &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
      log::warningf("Platform: no display (video driver {})", driver);
      return false;
    }
    PixelSize size = o.size;
    if (size.width <= 0 || size.height <= 0) size = headless_ ? PixelSize{1080, 1920} : PixelSize{540, 960};
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!headless_) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Desktop GL 3.3 core first, then GLES 3.0.
    struct Attempt { int profile, major, minor; const char* name; };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"}};
    for (int i = 0; i < 2; ++i) {
      const Attempt& a = attempts[o.preferGles || kBrowser ? 1 - i : i];
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
      window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                                 size.height, flags);
      if (!window_) {
        log::warningf("Platform: cannot open a window for {} ({})", a.name, SDL_GetError());
        continue;
      }
      context_ = SDL_GL_CreateContext(window_);
      if (context_) break;
      log::warningf("Platform: no {} context ({})", a.name, SDL_GetError());
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (!context_) {
      log::error("Platform: no graphics context: OpenGL 3.3 core or OpenGL ES 3.0 is required");
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(0);  // the window sets the display's sync where it paces the frames
    gpu::contextCreated();
    pinLoadedLibraries();
    if (!gpu::checkRequiredFeatures()) return false;
    refreshSize();
    startCounter_ = lastCounter_ = SDL_GetPerformanceCounter();
    nextFrame_ = startCounter_;
    log::infof("Platform: {} {}x{}, {}", headless_ ? "headless" : "window", size_.width, size_.height,
               gpu::describeContext());
    return true;
  }

  bool pollEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit_ = true;
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        refreshSize();
      dispatch(e);
    }
    return !quit_;
  }

  PixelSize screenSize() const override { return size_; }

  uint64_t frameCount() const override { return frames_; }

  std::optional<Image> readScreen() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Image img;
    img.width = size_.width;
    img.height = size_.height;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    img.flipVertically();
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;  // the screen is opaque
    return img;
  }

  std::string describe() const override {
    return std::string(headless_ ? "headless" : "window") + ", " + gpu::describeContext();
  }

 protected:
  void refreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    size_ = {std::max(w, 1), std::max(h, 1)};
  }

  bool headless_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  PixelSize size_{};
  uint64_t frames_ = 0;
  double frameTime_ = 0;
  Uint64 startCounter_ = 0, lastCounter_ = 0, nextFrame_ = 0;
};

/// The SDL window: resizable, HiDPI aware, paced to the target rate: by the display's vertical
/// sync where the refresh rate is a whole multiple of the target (the swap then waits), else by
/// sleeping until the next frame is due.
class SdlWindowPlatform final : public SdlPlatformBase {
 public:
  explicit SdlWindowPlatform(int fps) : SdlPlatformBase(false, fps) {}

  void present() override {
    ++frames_;
    const bool synced = useSwapInterval();
    SDL_GL_SwapWindow(window_);
    if (synced && swapPaced()) {
      markFrame(SDL_GetPerformanceCounter());
      nextFrame_ = lastCounter_;  // the clock's schedule, should the display stop pacing, starts here
    } else {
      waitForNextFrame();
    }
  }
  void skipPresent() override { waitForNextFrame(); }
  double time() const override {
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }
  double frameTime() const override { return frames_ == 0 ? 1.0 / targetFrameRate_ : frameTime_; }

 private:
  static constexpr int kSwapsThatMayNotWait = 8;  // early swaps in a row that end the display's pacing

  // Sets the swap interval that gives the target rate on this display (0 where none does, or
  // where the driver refuses it or its swaps turned out not to wait); true when one is in use.
  bool useSwapInterval() {
    if (swapUnreliable_) return false;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int refresh = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    const int fps = targetFrameRate_;
    int interval = 0;
    if (refresh > 0 && fps > 0 && refresh % fps == 0) interval = refresh / fps;
    if (interval != swapInterval_) {
      if (SDL_GL_SetSwapInterval(interval) != 0) interval = 0;
      if (interval > 0) log::debugf("Platform: frames paced by vertical sync ({} Hz / {})", refresh, interval);
      swapInterval_ = interval;
    }
    return swapInterval_ > 0;
  }

  // Whether the swap just made ended a whole frame (it waited for the display); swaps that keep
  // returning early hand the pacing to the clock for good.
  bool swapPaced() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 step = SDL_GetPerformanceFrequency() / static_cast<Uint64>(targetFrameRate_);
    const bool paced = now - lastCounter_ >= step - step / 10;
    quickSwaps_ = paced ? 0 : quickSwaps_ + 1;
    if (quickSwaps_ >= kSwapsThatMayNotWait) {
      swapUnreliable_ = true;
      SDL_GL_SetSwapInterval(0);
      swapInterval_ = 0;
      log::info("Platform: the display's swaps do not wait; frames paced by the clock");
    }
    return paced;
  }

  // Sleeps until the next frame is due (no spinning: the wake-up's lateness, tens of
  // microseconds, is measured in the frame time and does not add up, as the schedule keeps its
  // own clock).
  void waitForNextFrame() {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 step = freq / static_cast<Uint64>(targetFrameRate_);
    nextFrame_ += step;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now > nextFrame_ + step) nextFrame_ = now;  // fell behind: do not try to catch up
    if (now < nextFrame_ && !kBrowser) {
      const double seconds = static_cast<double>(nextFrame_ - now) / static_cast<double>(freq);
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      now = SDL_GetPerformanceCounter();
    }
    markFrame(now);
  }

  // Ends a frame at `now`, measuring its duration.
  void markFrame(Uint64 now) {
    frameTime_ = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
  }

  int swapInterval_ = 0;        // the display's refreshes per frame, 0: paced by the clock
  bool swapUnreliable_ = false; // swaps did not wait: the clock paces from now on
  int quickSwaps_ = 0;          // synced swaps in a row that ended the frame early
};

/// The headless twin: offscreen context, fixed frame time, never sleeps.
class HeadlessPlatform final : public SdlPlatformBase {
 public:
  explicit HeadlessPlatform(int fps) : SdlPlatformBase(true, fps) {}
  void present() override {
    ++frames_;
    glFlush();
  }
  void skipPresent() override { ++frames_; }
  double time() const override { return static_cast<double>(frames_) / targetFrameRate_; }
  double frameTime() const override { return 1.0 / targetFrameRate_; }
};

}  // namespace

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options) {
  if (options.headless) {
    auto h = std::make_unique<HeadlessPlatform>(options.targetFrameRate);
    if (h->start(options)) return h;
    return nullptr;
  }
  {
    auto w = std::make_unique<SdlWindowPlatform>(options.targetFrameRate);
    if (w->start(options)) return w;
  }
  if (options.fallbackToHeadless) {
    log::warning("Platform: no window could be opened; running headless instead");
    PlatformOptions o = options;
    o.headless = true;
    o.size = {};
    auto h = std::make_unique<HeadlessPlatform>(options.targetFrameRate);
    if (h->start(o)) return h;
  }
  return nullptr;
}

}  // namespace engine
