/*
 * Breaks each '\n' paragraph at spaces in logical order and writes a line only once its words are
 * settled. Each trial line is reordered before it is measured, because joining and ligatures can
 * change its width.
 */
#include "engine/text/bidi_wrap.h"

#include <vector>

#include "engine/text/utf8.h"

namespace engine::text {

std::string ReorderToVisualWrapped(std::string_view utf8, const TextStyle& style, float maxWidth, FontSet& fonts,
                                   GlyphAtlas& atlas, const ReorderOptions& options) {
  TextStyle one = style;
  one.wrap = false;
  const std::u32string text = decodeUtf8(utf8);
  std::u32string out;
  auto width = [&](std::u32string_view visual) {
    return measureText(encodeUtf8(visual), one, 0, fonts, atlas).x;
  };
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\n') continue;
    const std::u32string_view para = std::u32string_view(text).substr(start, i - start);
    ReorderOptions lineOptions = options;
    // Settled once for the whole paragraph, or a line that opens with a Latin word would turn left
    // to right.
    if (lineOptions.base == BaseDirection::Auto) lineOptions.base = paragraphDirection(para);
    // Greedy: extend the line word by word while its visual form still fits.
    size_t lineStart = 0, lineEnd = 0;  // committed line [lineStart, lineEnd)
    size_t pos = 0;
    bool first = true;
    while (pos <= para.size()) {
      size_t next = para.find(U' ', pos);
      if (next == std::u32string_view::npos) next = para.size();
      const std::u32string_view candidate = para.substr(lineStart, next - lineStart);
      // The first word is taken however wide it is, as there is no earlier break to use.
      if (first || maxWidth <= 0 || width(reorderParagraph(candidate, lineOptions)) <= maxWidth) {
        lineEnd = next;
        first = false;
      } else {
        // For "aa bb cc" with room for two words, [0, 5) is written and the next line starts as
        // [6, 8).
        out += reorderParagraph(para.substr(lineStart, lineEnd - lineStart), lineOptions);
        out.push_back(U'\n');
        lineStart = lineEnd + 1;  // drop the space at the break
        lineEnd = next;
      }
      pos = next + 1;
    }
    out += reorderParagraph(para.substr(lineStart, lineEnd - lineStart), lineOptions);
    if (i < text.size()) out.push_back(U'\n');
    start = i + 1;
  }
  return encodeUtf8(out);
}

}  // namespace engine::text
