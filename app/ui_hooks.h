#pragma once
// Where the interface toolkit (engine/ui) joins the frame: its input step (right after the touch layer is
// updated, before the components' updates) and its drawing (over the cameras' pictures).
#include <functional>

#include "engine/core/scene.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"

namespace app {

struct UiHooks {
  /// Routes this frame's touches, keys and text to the interface (empty: none).
  std::function<void(engine::Scene&, engine::Input&, engine::PixelSize)> input;
  /// Draws the interface over the frame on the screen (empty: none).
  std::function<void(engine::Scene&, engine::PixelSize)> draw;
  /// Frees the interface's GPU objects while the context is still current (empty: none).
  std::function<void()> release;
};

/// The interface toolkit's hooks for this build.
UiHooks uiHooks();

}  // namespace app
