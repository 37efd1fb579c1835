// Labels: arbitrary bytes as UTF-8 go through the bidirectional reordering and the layout with
// fallback fonts. The first bytes choose the style and box, the rest is the text.
// The reordered text is valid UTF-8, and with clipping on every quad stays inside the box.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/text/bidi.h"
#include "engine/text/bidi_wrap.h"
#include "engine/text/layout.h"
#include "engine/text/utf8.h"

namespace {

using namespace engine::text;

FontSet& fonts() {
  static FontSet* set = [] {
    auto loaded = FontSet::load();
    if (!loaded.fonts) {
      engine::log::errorf("fuzz_label: {}", loaded.error);
      std::abort();
    }
    return loaded.fonts.release();
  }();
  return *set;
}

bool insideBox(const GlyphQuad& q, const TextRect& box) {
  constexpr float e = 0.01f;
  if (box.width > 0 && (q.x0 < box.x - e || q.x1 > box.right() + e)) return false;
  if (box.height > 0 && (q.y0 < box.y - e || q.y1 > box.bottom() + e)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  if (size < 4) return 0;
  const uint8_t a = data[0], b = data[1], w = data[2], h = data[3];
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  ReorderOptions options;
  options.base = static_cast<BaseDirection>(a % 3);
  options.shapeArabic = (a & 4) != 0;
  options.mirror = (a & 8) != 0;
  const std::string visual = ReorderToVisual(text, options);
  if (encodeUtf8(decodeUtf8(visual)) != visual) std::abort();

  TextStyle style;
  style.size = static_cast<float>(1 + (b % 48));
  style.weight = (a & 16) ? FontWeight::Bold : FontWeight::Regular;
  style.hAlign = static_cast<HAlign>((a >> 5) % 3);
  style.vAlign = static_cast<VAlign>((b >> 6) % 3);
  style.wrap = (a & 128) != 0;
  style.clip = (w & 1) != 0;
  style.ellipsis = (h & 1) != 0;
  style.maxLines = (h >> 1) % 4;
  style.lineSpacing = 0.5f + static_cast<float>(b & 3) * 0.5f;
  const TextRect box{3, 5, static_cast<float>(w & ~1), static_cast<float>(h & ~7)};

  // A fresh small atlas per input keeps memory flat; the fonts are shared.
  GlyphAtlas atlas(GlyphAtlas::Desc{.pageSize = 256, .padding = 1, .maxPages = 2});
  const TextLayout layout = layoutText(visual, style, box, fonts(), atlas);
  if (style.maxLines > 0 && layout.lineCount > style.maxLines) std::abort();
  if (style.clip)
    for (const GlyphQuad& q : layout.quads)
      if (!insideBox(q, box)) std::abort();

  if (box.width > 0) {
    const std::string wrapped = ReorderToVisualWrapped(text, style, box.width, fonts(), atlas, options);
    if (encodeUtf8(decodeUtf8(wrapped)) != wrapped) std::abort();
  }
  (void)measureText(text, style, box.width, fonts(), atlas);
  const std::vector<float> stops = caretStops(text, style, fonts());
  if (stops.empty()) std::abort();
  if (caretIndexAt(stops, static_cast<float>(w)) >= stops.size()) std::abort();
  return 0;
}
