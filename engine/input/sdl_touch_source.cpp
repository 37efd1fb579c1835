/*
 * Turns SDL mouse, finger, key, wheel and text events into the engine's touch and key changes.
 * handleEvent updates the held-button state and appends to pending_, and poll hands that frame
 * over and starts a fresh one. The mouse touch, its mirrored partner and the screen fingers draw
 * their indices from one shared pool, so two live touches never share an index. An index goes back
 * to the pool at the poll after its touch lifts. Acceleration is not queued with the events: poll
 * reads it from the open sensor or, in a browser, takes the last motion reading.
 */
#include "engine/input/sdl_touch_source.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/core/log.h"
#include "engine/input/keyboard.h"

namespace engine {
namespace {
constexpr int kReservedIndex = 99;  // the game's own synthetic touch
}  // namespace

// Modifiers and Return have fixed names here; other keys use SDL's name with the spaces removed,
// so "Page Up" becomes "PageUp". A scancode SDL has no name for gives an empty string, which
// handleEvent takes as a key to skip.
std::string keyNameFromScancode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT: return "LeftShift";
    case SDL_SCANCODE_RSHIFT: return "RightShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_LALT: return "LeftAlt";
    case SDL_SCANCODE_RALT: return "RightAlt";
    case SDL_SCANCODE_LGUI: return "LeftMeta";
    case SDL_SCANCODE_RGUI: return "RightMeta";
    case SDL_SCANCODE_RETURN: return "Enter";
    default: break;
  }
  std::string name;
  for (const char* c = SDL_GetScancodeName(code); c && *c; ++c)
    if (*c != ' ') name.push_back(*c);
  return name;
}

#ifdef __EMSCRIPTEN__
// A browser has no SDL sensor: its device-motion events stand in for the accelerometer, where the
// browser sends them. The readings use the axes SDL's sensors use.
struct BrowserMotion {
  static EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    auto* source = static_cast<SdlTouchSource*>(user);
    const Vec3 g{static_cast<float>(e->accelerationIncludingGravityX), static_cast<float>(e->accelerationIncludingGravityY),
                 static_cast<float>(e->accelerationIncludingGravityZ)};
    // A reading with a non-finite axis is dropped whole, so the previous good one stays in place.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return EM_FALSE;
    source->browserMotion_ = g;
    source->browserMotionNew_ = true;
    return EM_FALSE;
  }
};
#endif

// A sensor that is missing or fails to open is not an error: sensor_ stays null and poll falls
// back to browser motion or reports no acceleration.
SdlTouchSource::SdlTouchSource(SdlTouchSourceDesc desc)
    : desc_(std::move(desc)), mirrorKeyCanonical_(canonicalKeyName(desc_.mirrorKey)) {
  if (!desc_.useAccelerometer) return;
#ifdef __EMSCRIPTEN__
  if (emscripten_set_devicemotion_callback(this, EM_FALSE, &BrowserMotion::onMotion) == EMSCRIPTEN_RESULT_SUCCESS)
    log::info("input: the browser's device motion stands in for the accelerometer");
#endif
  // initedSensors_ is set only when the subsystem was started here, so the destructor does not
  // shut down one that was already running.
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    initedSensors_ = true;
  }
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    sensor_ = SDL_SensorOpen(i);
    if (sensor_) {
      log::infof("input: accelerometer \"{}\"", SDL_SensorGetName(sensor_) ? SDL_SensorGetName(sensor_) : "");
      break;
    }
  }
}

SdlTouchSource::~SdlTouchSource() {
#ifdef __EMSCRIPTEN__
  // The registered callback holds a pointer to this object, so it must be removed before the
  // object goes away.
  if (desc_.useAccelerometer) emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
#endif
  // The sensor is closed before the subsystem it belongs to is shut down.
  if (sensor_) SDL_SensorClose(sensor_);
  if (initedSensors_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void SdlTouchSource::setWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowW_ = windowWidth;
  windowH_ = windowHeight;
  drawableW_ = drawableWidth;
  drawableH_ = drawableHeight;
  metricsSet_ = true;
}

// Sizes given by setWindowMetrics win for good. Otherwise they are read again at each pointer
// event, before its position is converted; an unknown window id leaves the last sizes in place.
void SdlTouchSource::readMetrics(Uint32 windowId) {
  if (metricsSet_) return;
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) return;
  SDL_GetWindowSize(w, &windowW_, &windowH_);
  SDL_GetWindowSizeInPixels(w, &drawableW_, &drawableH_);
}

// Lifts the mirror and mouse touches at the last mouse position and sends a key-up for each held
// key. The button flags are cleared too, so a button-up that arrives later finds no touch to lift.
// Finger touches are left alone.
void SdlTouchSource::releaseEverything() {
  if (mirrorIndex_ >= 0) emit(mirrorIndex_, TouchPhase::Up, mirrored(mousePos_));
  if (mouseIndex_ >= 0) emit(mouseIndex_, TouchPhase::Up, mousePos_);
  mirrorIndex_ = mouseIndex_ = -1;
  leftHeld_ = rightHeld_ = mirrorKeyHeld_ = false;
  for (std::string& k : keysHeld_) pending_.keys.push_back({std::move(k), false});
  keysHeld_.clear();
}

// Scales points to pixels, then flips y. With an 800x600 window and a 1600x1200 drawable, (100,
// 50) becomes (200, 1100). A window size not yet known counts as scale 1, which avoids dividing by
// zero.
Vec2 SdlTouchSource::fromWindowPoint(float x, float y) const {
  float sx = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.0f;
  float sy = windowH_ > 0 ? float(drawableH_) / float(windowH_) : 1.0f;
  return {x * sx, float(drawableH_) - y * sy};
}

// Finger positions come as fractions of the window from the top left: (0.25, 0.25) on a 1600x1200
// drawable becomes (400, 900).
Vec2 SdlTouchSource::fromNormalised(float x, float y) const {
  return {x * float(drawableW_), (1.0f - y) * float(drawableH_)};
}

// On a 1600x1200 drawable, (200, 1100) reflects to (1400, 100).
Vec2 SdlTouchSource::mirrored(Vec2 p) const {
  return {float(drawableW_) - p.x, float(drawableH_) - p.y};
}

// Picks the lowest free index, stepping over kReservedIndex. Indices lifted since the last poll
// still count as used, so with 0 live and 1 just lifted the result is 2.
int SdlTouchSource::allocateIndex() {
  int i = 0;
  while (i == kReservedIndex || std::find(usedIndices_.begin(), usedIndices_.end(), i) != usedIndices_.end()) ++i;
  usedIndices_.push_back(i);
  return i;
}

// A move is merged only into the newest pending event. When mouse and mirror move in turn, their
// moves alternate and stay separate, which keeps the order of changes intact. An Up also queues
// the index for release at the next poll.
void SdlTouchSource::emit(int index, TouchPhase phase, Vec2 p) {
  if (phase == TouchPhase::Moved && !pending_.touches.empty()) {
    // Consecutive moves of one touch: only the last position matters.
    TouchEvent& last = pending_.touches.back();
    if (last.index == index && last.phase == TouchPhase::Moved) {
      last.position = p;
      return;
    }
  }
  pending_.touches.push_back({index, phase, p});
  if (phase == TouchPhase::Up) freeAtPoll_.push_back(index);
}

// Compares the wanted state with the current one, so calling it without a change does nothing. The
// mirror needs a live mouse touch: handleEvent must create that touch before this call and end it
// after.
void SdlTouchSource::updateMirror() {
  bool want = mouseIndex_ >= 0 && (rightHeld_ || (leftHeld_ && mirrorKeyHeld_));
  if (want && mirrorIndex_ < 0) {
    mirrorIndex_ = allocateIndex();
    emit(mirrorIndex_, TouchPhase::Down, mirrored(mousePos_));
  } else if (!want && mirrorIndex_ >= 0) {
    emit(mirrorIndex_, TouchPhase::Up, mirrored(mousePos_));
    mirrorIndex_ = -1;
  }
}

void SdlTouchSource::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      readMetrics(e.button.windowID);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) leftHeld_ = down;
      else if (e.button.button == SDL_BUTTON_RIGHT) rightHeld_ = down;
      else return;
      mousePos_ = fromWindowPoint(float(e.button.x), float(e.button.y));
      bool any = leftHeld_ || rightHeld_;
      // The two buttons share one touch: pressing the second while the first is held adds no new
      // mouse touch, and the touch lasts until both are up.
      if (any && mouseIndex_ < 0) {
        mouseIndex_ = allocateIndex();
        emit(mouseIndex_, TouchPhase::Down, mousePos_);
      }
      // Runs between the mouse's Down and Up, so the mirror goes down after the mouse touch and
      // lifts before it.
      updateMirror();
      if (!any && mouseIndex_ >= 0) {
        emit(mouseIndex_, TouchPhase::Up, mousePos_);
        mouseIndex_ = -1;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      readMetrics(e.motion.windowID);
      mousePos_ = fromWindowPoint(float(e.motion.x), float(e.motion.y));
      if (mouseIndex_ >= 0) emit(mouseIndex_, TouchPhase::Moved, mousePos_);
      if (mirrorIndex_ >= 0) emit(mirrorIndex_, TouchPhase::Moved, mirrored(mousePos_));
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      readMetrics(e.wheel.windowID);
      // A flipped wheel reports reversed values; negating them keeps the meaning of the delta's
      // sign the same for both settings.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      pending_.wheel.push_back({fromWindowPoint(float(e.wheel.mouseX), float(e.wheel.mouseY)),
                                Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      readMetrics(e.tfinger.windowID);
      auto key = std::make_pair(std::int64_t(e.tfinger.touchId), std::int64_t(e.tfinger.fingerId));
      Vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
      auto it = fingers_.find(key);
      if (e.type == SDL_FINGERDOWN) {
        // A second down for a finger already tracked is ignored, as are motion and up events for
        // an unknown finger.
        if (it != fingers_.end()) break;
        int index = allocateIndex();
        fingers_[key] = index;
        emit(index, TouchPhase::Down, p);
      } else if (it != fingers_.end()) {
        if (e.type == SDL_FINGERMOTION) {
          emit(it->second, TouchPhase::Moved, p);
        } else {
          emit(it->second, TouchPhase::Up, p);
          fingers_.erase(it);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key gives one down and one entry in keysHeld_.
      if (e.key.repeat) return;
      bool down = e.type == SDL_KEYDOWN;
      std::string name = keyNameFromScancode(e.key.keysym.scancode);
      if (name.empty()) return;
      pending_.keys.push_back({name, down});
      if (down) {
        keysHeld_.push_back(name);
      } else {
        std::erase(keysHeld_, name);
      }
      // Both names are in canonical form here, since the constructor converted the configured key
      // once. The mirror can therefore start or stop in the middle of a left-button drag.
      if (canonicalKeyName(name) == mirrorKeyCanonical_) {
        mirrorKeyHeld_ = down;
        updateMirror();
      }
      break;
    }
    case SDL_TEXTINPUT:
      pending_.text += e.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        releaseEverything();  // no mouse touch or key sticks while the window is away
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        readMetrics(e.window.windowID);
      }
      break;
    default:
      break;
  }
}

// Indices are freed only once the frame that holds their Up has been taken out, so an index lifted
// in one frame is not given to a new touch in that same frame.
InputFrame SdlTouchSource::poll() {
  InputFrame frame = std::move(pending_);
  // A moved-from frame has no guaranteed content, so it is reset explicitly.
  pending_ = {};
  for (int i : freeAtPoll_) std::erase(usedIndices_, i);
  freeAtPoll_.clear();
  if (sensor_) {
    // Dividing by standard gravity turns m/s² into g, and the sign is flipped: 9.80665 on an axis
    // becomes -1. If the read fails, acceleration stays empty, which means unchanged.
    float v[3] = {0, 0, 0};
    if (SDL_SensorGetData(sensor_, v, 3) == 0)
      frame.acceleration = Vec3{-v[0] / SDL_STANDARD_GRAVITY, -v[1] / SDL_STANDARD_GRAVITY, -v[2] / SDL_STANDARD_GRAVITY};
  } else if (browserMotionNew_ && browserMotion_) {
    // Each browser reading is reported once; until another arrives, frames carry no acceleration.
    const Vec3 v = *browserMotion_;
    frame.acceleration = Vec3{-v.x / SDL_STANDARD_GRAVITY, -v.y / SDL_STANDARD_GRAVITY, -v.z / SDL_STANDARD_GRAVITY};
    browserMotionNew_ = false;
  }
  return frame;
}

}  // namespace engine
