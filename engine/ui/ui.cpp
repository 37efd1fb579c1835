/*
 * Keeps one lazily built set of fonts, glyph atlas and canvas renderer for the whole process and
 * forwards the host's per-frame calls to them. Input goes through layout to the scene's current
 * event system, and drawing goes to the renderer. Each shared object is made on first request, so
 * the accessors work in whatever order they are called.
 */
#include "engine/ui/ui.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/text/atlas.h"
#include "engine/text/font.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"

namespace engine::ui {

namespace {

struct State {
  std::unique_ptr<text::FontSet> fonts;
  // Set before the first load, so a failure is remembered: later calls return false without
  // reading the files or logging again.
  bool fontsTried = false;
  std::unique_ptr<text::GlyphAtlas> atlas;
  std::unique_ptr<UiRenderer> renderer;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void registerComponents(Registry& registry) {
  registry.add<Canvas>("Canvas");
  registry.add<RectTransform>("RectTransform");
  registry.add<Image>("Image");
  registry.add<Text>("Text");
  registry.add<Button>("Button");
  registry.add<Slider>("Slider");
  registry.add<InputField>("InputField");
  registry.add<ScrollView>("ScrollView");
  registry.add<GridLayoutGroup>("GridLayoutGroup");
  registry.add<VerticalLayoutGroup>("VerticalLayoutGroup");
  registry.add<ContentSizeFitter>("ContentSizeFitter");
  registry.add<Animator>("Animator");
  registry.add<EventSystem>("EventSystem");
}

bool init() {
  State& s = state();
  if (s.fonts) return true;
  if (s.fontsTried) return false;
  s.fontsTried = true;
  auto loaded = text::FontSet::load();
  if (!loaded.fonts) {
    log::errorf("Interface fonts: {}", loaded.error);
    return false;
  }
  s.fonts = std::move(loaded.fonts);
  return true;
}

text::FontSet* fonts() {
  // The result is ignored because a failed load leaves the pointer null, which is what the caller
  // receives.
  init();
  return state().fonts.get();
}

text::GlyphAtlas& atlas() {
  State& s = state();
  if (!s.atlas) s.atlas = std::make_unique<text::GlyphAtlas>();
  return *s.atlas;
}

void processInput(Scene& scene, TouchInput& touches, const Keyboard& keys, std::string_view typedText,
                  PixelSize screen) {
  // Layout comes first so that touches are handled against this frame's rectangles; it runs even
  // when the scene has no event system.
  layoutScene(scene, screen);
  if (EventSystem* es = EventSystem::current(scene)) es->process(touches, keys, typedText);
}

void processInput(Scene& scene, Input& input, PixelSize screen) {
  processInput(scene, input.touches(), input.keyboard(), input.typedText(), screen);
}

DrawStats draw(Scene& scene, PixelSize screen) {
  State& s = state();
  if (!s.renderer) s.renderer = std::make_unique<UiRenderer>();
  return s.renderer->draw(scene, screen);
}

void releaseGpu() {
  State& s = state();
  // The renderer object itself is kept, so a later draw reuses it; nothing is created here if
  // nothing was ever drawn.
  if (s.renderer) s.renderer->release();
}

}  // namespace engine::ui
