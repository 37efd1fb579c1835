#pragma once
// Wrapping for right-to-left labels. A label reordered to visual order as one line and then
// wrapped would show its last words first; this breaks the logical text into lines that fit
// and reorders each line on its own, so the first words stay on the first line.
#include <string>
#include <string_view>

#include "engine/text/bidi.h"
#include "engine/text/layout.h"

namespace engine::text {

/// Visual-order text with '\n' between lines that each fit maxWidth pixels in this style
/// (a single word wider than that gets a line of its own). Every line keeps its paragraph's
/// direction. Draw the result with wrap off.
std::string ReorderToVisualWrapped(std::string_view utf8, const TextStyle& style, float maxWidth, FontSet& fonts,
                                   GlyphAtlas& atlas, const ReorderOptions& options = {});

}  // namespace engine::text
