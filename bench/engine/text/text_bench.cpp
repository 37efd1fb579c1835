// Text costs: laying out the 60 labels of a selection grid (warm and cold atlas), reordering,
// and wrapping a paragraph.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/bidi.h"
#include "engine/text/icons.h"
#include "engine/text/layout.h"

namespace {

using namespace engine::text;

// Times text layout and reordering on the CPU, with one font set that is loaded on first use and
// shared by the layout benchmarks. The grid labels are built once per benchmark and laid out as a
// block, either into an atlas that already holds their glyphs or into a new one each time.
// Reordering alone and paragraph wrapping are timed separately.
FontSet& fonts() {
  static auto result = FontSet::load();
  if (!result.fonts) std::abort();
  return *result.fonts;
}

// Names and prices as a grid shows them; every fifth label is Hebrew or Arabic in visual order.
std::vector<std::string> gridLabels() {
  const char* names[] = {"Sticky Blue", "Galaxy Glitter", "Butter Cloud", "Ocean Foam", "Peach Jelly",
                         "Mint Crunch", "Rainbow Fluff", "Honey Glaze", "Lava Pop", "Frosty Snow"};
  // Of the 60 labels, six are Hebrew, six Arabic and 48 Latin; the Latin ones carry an icon and a
  // price, from 500 at i = 0 to 29500 at i = 58.
  std::vector<std::string> labels;
  for (int i = 0; i < 60; ++i) {
    if (i % 10 == 4) labels.push_back(ReorderToVisual("\xD7\xA1\xD7\x9C\xD7\x99\xD7\x99\xD7\x9D \xD7\x9B\xD7\x97\xD7\x95\xD7\x9C"));
    else if (i % 10 == 9) labels.push_back(ReorderToVisual("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x8A\xD9\x85 \xD8\xA3\xD8\xB2\xD8\xB1\xD9\x82"));
    else labels.push_back(std::string(names[i % 10]) + " " + icons::utf8(icons::kCoins) + " " + std::to_string(500 * (i + 1)));
  }
  return labels;
}

TextStyle labelStyle() {
  TextStyle s;
  s.size = 36;
  s.hAlign = HAlign::Center;
  s.vAlign = VAlign::Middle;
  s.ellipsis = true;
  return s;
}

void layoutGrid(const std::vector<std::string>& labels, GlyphAtlas& atlas, benchmark::State& state) {
  const TextStyle style = labelStyle();
  size_t quads = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    // Three columns 340 apart with boxes 320 wide leave gaps of 20. Label 59 falls in column 2,
    // row 19, so its box starts at 680, 1710.
    const TextRect box{static_cast<float>(i % 3) * 340.0f, static_cast<float>(i / 3) * 90.0f, 320, 70};
    TextLayout l = layoutText(labels[i], style, box, fonts(), atlas);
    quads += l.quads.size();
    benchmark::DoNotOptimize(l.quads.data());
  }
  state.counters["quads"] = static_cast<double>(quads);
}

void BM_Layout60Labels(benchmark::State& state) {
  const auto labels = gridLabels();
  GlyphAtlas atlas;
  layoutGrid(labels, atlas, state);  // glyphs rasterised once; this measures shaping and layout
  for (auto _ : state) layoutGrid(labels, atlas, state);
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_Layout60Labels)->Unit(benchmark::kMicrosecond);

void BM_Layout60LabelsColdAtlas(benchmark::State& state) {
  const auto labels = gridLabels();
  for (auto _ : state) {
    // Building the atlas inside the loop makes each pass rasterise its glyphs again; creating and
    // destroying the atlas is timed too.
    GlyphAtlas atlas;
    layoutGrid(labels, atlas, state);
    state.counters["glyphs"] = static_cast<double>(atlas.glyphCount());
  }
}
BENCHMARK(BM_Layout60LabelsColdAtlas)->Unit(benchmark::kMicrosecond);

void BM_ReorderArabicLabel(benchmark::State& state) {
  // The trailing digits run left to right inside right-to-left text, so the label mixes
  // directions.
  const std::string label = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x8A\xD9\x85 \xD8\xA3\xD8\xB2\xD8\xB1\xD9\x82 2024";
  for (auto _ : state) benchmark::DoNotOptimize(ReorderToVisual(label));
}
BENCHMARK(BM_ReorderArabicLabel);

void BM_WrapParagraph(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Stir the slime until the colour spreads evenly through it. ";
  GlyphAtlas atlas;
  TextStyle s;
  s.size = 32;
  s.wrap = true;
  for (auto _ : state) benchmark::DoNotOptimize(layoutText(text, s, {0, 0, 900, 0}, fonts(), atlas).lineCount);
}
BENCHMARK(BM_WrapParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
