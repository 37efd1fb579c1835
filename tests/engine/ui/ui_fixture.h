#pragma once
// A small engine with the UI types registered, a touch layer and a keyboard, driven frame by frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_file.h"
#include "engine/input/keyboard.h"
#include "engine/input/touch_input.h"
#include "engine/ui/ui.h"

namespace uitest {

struct UiFixture : ::testing::Test {
  engine::Engine engine;
  engine::TouchInput touches;
  engine::Keyboard keys;
  engine::PixelSize screen{1080, 1920};

  UiFixture() { engine::ui::registerComponents(engine.registry()); }

  /// Loads scene JSON (replacing what was there); fails the test on an error.
  void load(const std::string& json) {
    auto r = engine::loadSceneText(engine, json, "test", true);
    ASSERT_TRUE(r.ok) << r.error;
    frame();
  }
  engine::GameObject* obj(const std::string& path) { return engine.scene().findPath(path); }
  template <typename T>
  T* get(const std::string& path) {
    engine::GameObject* o = obj(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<T>() : nullptr;
  }

  /// One frame: touch changes, typed text and key changes, then the UI input hook, then the engine frame.
  void frame(std::vector<engine::TouchEvent> events = {}, std::string typed = {},
             std::vector<engine::KeyEvent> keyEvents = {}) {
    touches.beginFrame(events, 1 / 40.0f);
    keys.beginFrame(keyEvents);
    engine::ui::processInput(engine.scene(), touches, keys, typed, screen);
    engine.frame(1 / 40.0);
  }
  void down(Vec2 p, int index = 0) { frame({{index, engine::TouchPhase::Down, p}}); }
  void move(Vec2 p, int index = 0) { frame({{index, engine::TouchPhase::Moved, p}}); }
  void up(Vec2 p, int index = 0) { frame({{index, engine::TouchPhase::Up, p}}); }
  void tap(Vec2 p) {
    down(p);
    up(p);
    frame();
  }
  void press(const char* key) {
    frame({}, {}, {{key, true}});
    frame({}, {}, {{key, false}});
  }
};

/// A canvas of the reference size with children (JSON objects) and an event system.
inline std::string canvasScene(const std::string& children) {
  return R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[)" +
         children + R"(]},{"name":"EventSystem","components":[{"type":"EventSystem"}]}]})";
}

/// An object with a RectTransform centred at (x, y) from the canvas's bottom-left, w x h.
inline std::string box(const std::string& name, float x, float y, float w, float h, const std::string& extra = "",
                       const std::string& children = "") {
  std::string s = R"({"name":")" + name + R"(","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[0,0],"anchoredPosition":[)" +
                  std::to_string(x) + "," + std::to_string(y) + R"(],"sizeDelta":[)" + std::to_string(w) + "," +
                  std::to_string(h) + "]}}";
  if (!extra.empty()) s += "," + extra;
  s += "]";
  if (!children.empty()) s += R"(,"children":[)" + children + "]";
  return s + "}";
}

}  // namespace uitest
