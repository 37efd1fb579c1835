#pragma once
// The interface toolkit's entry points for the host:
//
//   engine::ui::registerComponents(engine.registry());        once, before scenes load
//   engine::ui::init();                                        at start: loads the fonts (logs
//                                                              a clear error when one is missing)
//   engine::ui::processInput(scene, input, screenSize);        each frame, right after the touch
//                                                              layer updated (before updates)
//   engine::ui::draw(scene, screenSize);                       each frame, after the 3D scene
//
// Component type names: "Canvas", "RectTransform", "Image", "Text", "Button", "Slider",
// "InputField", "ScrollView", "GridLayoutGroup", "VerticalLayoutGroup", "ContentSizeFitter",
// "Animator", "EventSystem".
#include <string>
#include <string_view>

#include "engine/gfx/screen.h"

namespace engine {
class Input;
class Keyboard;
class Registry;
class Scene;
class TouchInput;
namespace text {
class FontSet;
class GlyphAtlas;
}  // namespace text
}  // namespace engine

namespace engine::ui {

/// Registers every UI component type under its name.
void registerComponents(Registry& registry);

/// Loads the fonts once; false (after logging the error naming the missing file) when a face is missing.
bool init();
/// The loaded fonts (loaded on first use), or null when they could not be loaded.
text::FontSet* fonts();
/// The glyph atlas shared by every text element.
text::GlyphAtlas& atlas();

/// Lays out the canvases and routes this frame's touches, keys and typed text to the controls.
void processInput(Scene& scene, Input& input, PixelSize screen);
/// The same from the parts of the input.
void processInput(Scene& scene, TouchInput& touches, const Keyboard& keys, std::string_view typedText,
                  PixelSize screen);

/// Numbers from the last draw.
struct DrawStats {
  int drawCalls = 0;   // GL draw calls issued
  int quads = 0;       // quads drawn
  int textLayouts = 0; // text layouts computed (not taken from the cache)
};

/// Draws every active canvas over what is in the current framebuffer (needs a current GL context).
DrawStats draw(Scene& scene, PixelSize screen);

/// Releases the GL objects of the renderer (before the context goes away).
void releaseGpu();

}  // namespace engine::ui
