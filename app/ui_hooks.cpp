#include "app/ui_hooks.h"

#include "engine/ui/ui.h"

namespace app {

UiHooks uiHooks() {
  engine::ui::init();  // logs a missing font itself; the interface then draws without text
  return {
      .input = [](engine::Scene& scene, engine::Input& input,
                  engine::PixelSize screen) { engine::ui::processInput(scene, input, screen); },
      .draw = [](engine::Scene& scene, engine::PixelSize screen) { engine::ui::draw(scene, screen); },
      .release = [] { engine::ui::releaseGpu(); },
  };
}

}  // namespace app
