// Interface drawing on the headless backend: a scrolling grid of 60 icon buttons with labels,
// and one whole frame (layout and draw) of the full-screen sample panel.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_file.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/image.h"
#include "engine/platform/platform.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace {

// Times the interface's layout and drawing over scenes loaded from JSON, one generated here and
// one read from the content folder. The drawing benchmarks share a single headless platform, clear
// the frame, draw, then wait for the GPU so that its work falls inside the measured time. Clearing
// alone and layout alone are timed as well, which helps to split a whole frame's cost into its
// parts.
engine::Platform* platform() {
  // The static initialiser runs once, on the first call, and later calls return the same platform.
  // Callers test the pointer before drawing and skip their benchmark when it is null.
  static std::unique_ptr<engine::Platform> p = [] {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = {540, 960};
    return engine::createPlatform(o);
  }();
  return p.get();
}

// Builds the scene text. Each entry becomes three objects, a button with an icon child and a label
// child, so 60 entries give 180 objects and 120 texts. The object names matter, because the scroll
// view's reference and the path lookup in the benchmark both depend on them.
std::string gridScene(int entries) {
  const char* icons[] = {"\ue8b8", "\ue412", "\ue80d", "\ue061", "\ue838", "\ue897"};
  std::string cells;
  for (int i = 0; i < entries; ++i) {
    // JSON allows no trailing comma, so the separator goes before every entry except the first.
    if (i) cells += ",";
    cells += R"({"name":"Entry)" + std::to_string(i) + R"(","components":[{"type":"RectTransform"},
      {"type":"Image","fields":{"color":"#EFECF8","cornerRadius":40,"outlineWidth":3,"outlineColor":"#D8D3EA"}},{"type":"Button"}],
      "children":[
       {"name":"Icon","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0.4],"anchorMax":[1,1],"sizeDelta":[0,0]}},
         {"type":"Text","fields":{"text":")" + std::string(icons[i % 6]) + R"(","font":"Icons","fontSize":100,"color":"#7D64E2"}}]},
       {"name":"Label","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,0.4],"sizeDelta":[-20,0]}},
         {"type":"Text","fields":{"text":"Slime )" + std::to_string(i) + R"(","fontSize":36,"wrap":false}}]}]})";
  }
  return R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
    {"name":"View","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-80,-200]}},
       {"type":"Image","fields":{"color":"#FFFFFF","cornerRadius":56}},{"type":"ScrollView","fields":{"content":{"ref":"./Content"}}}],
     "children":[{"name":"Content","components":[
       {"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[0,0]}},
       {"type":"GridLayoutGroup","fields":{"cellSize":[280,280],"spacing":[30,30],"padding":[30,30,30,30],"childAlignment":"UpperCenter"}},
       {"type":"ContentSizeFitter"}],"children":[)" + cells + R"(]}]}]},
    {"name":"EventSystem","components":[{"type":"EventSystem"}]}]})";
}

void BM_DrawScrollingGrid60(benchmark::State& state) {
  if (!platform()) return state.SkipWithError("no headless GL context");
  engine::Engine engine;
  // Register the component types before loading, since the scene text refers to them by name.
  engine::ui::registerComponents(engine.registry());
  if (!engine::loadSceneText(engine, gridScene(60), "grid", true)) return state.SkipWithError("scene did not load");
  engine::PixelSize screen = platform()->screenSize();
  // This path follows the names written by gridScene; renaming an object there means changing it
  // here too.
  auto* content = engine.scene().findPath("Canvas/View/Content")->getComponent<engine::ui::RectTransform>();
  engine::ui::DrawStats stats;
  float y = 0;
  for (auto _ : state) {
    // The offset climbs by 7 a frame: after 286 frames it is 2002, past the limit, and the next
    // frame starts again at 0.
    y = y > 2000 ? 0 : y + 7;  // scrolls: cached text layouts only move
    content->anchoredPosition.y = y;
    glClear(GL_COLOR_BUFFER_BIT);
    stats = engine::ui::draw(engine.scene(), screen);
    glFinish();
  }
  // stats is overwritten on every pass, so these counters describe the last frame drawn, not a sum
  // or an average.
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["quads"] = stats.quads;
  state.counters["layoutsPerFrame"] = stats.textLayouts;
}
BENCHMARK(BM_DrawScrollingGrid60)->Unit(benchmark::kMicrosecond);

void BM_FullScreenPanelFrame(benchmark::State& state) {
  if (!platform()) return state.SkipWithError("no headless GL context");
  engine::Engine engine;
  engine::ui::registerComponents(engine.registry());
  auto file = std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/ui-sample.json";
  if (!engine::loadSceneFile(engine, file, true)) return state.SkipWithError("sample scene did not load");
  engine::PixelSize screen = platform()->screenSize();
  engine::ui::DrawStats stats;
  for (auto _ : state) {
    // Layout is run explicitly here so that it counts towards the frame along with the draw.
    engine::ui::layoutScene(engine.scene(), screen);
    glClear(GL_COLOR_BUFFER_BIT);
    stats = engine::ui::draw(engine.scene(), screen);
    glFinish();
  }
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_FullScreenPanelFrame)->Unit(benchmark::kMicrosecond);

// The floor under the two above: clearing the frame and waiting for the (software) GPU.
void BM_ClearAndFinish(benchmark::State& state) {
  if (!platform()) return state.SkipWithError("no headless GL context");
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
  }
}
BENCHMARK(BM_ClearAndFinish)->Unit(benchmark::kMicrosecond);

// Needs no platform, because nothing is drawn and the screen size is passed in directly. The scene
// is loaded once and does not change between passes, so this is the cost of laying out the same
// panel again.
void BM_LayoutFullScreenPanel(benchmark::State& state) {
  engine::Engine engine;
  engine::ui::registerComponents(engine.registry());
  auto file = std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/ui-sample.json";
  if (!engine::loadSceneFile(engine, file, true)) return state.SkipWithError("sample scene did not load");
  for (auto _ : state) engine::ui::layoutScene(engine.scene(), {1080, 1920});
}
BENCHMARK(BM_LayoutFullScreenPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
