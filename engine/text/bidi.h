#pragma once
// Logical-to-visual reordering of text by the Unicode Bidirectional Algorithm (GNU FriBidi).
// The result is meant to be drawn left to right as given: right-to-left runs are reversed,
// mirrored brackets swapped, and Arabic letters replaced by their joined presentation forms.
#include <string>
#include <string_view>

namespace engine::text {

/// Paragraph base direction for the reordering.
enum class BaseDirection {
  Auto,         ///< from the first strong character; left to right when there is none
  LeftToRight,  ///< forced left to right
  RightToLeft,  ///< forced right to left
};

/// Options of ReorderToVisual.
struct ReorderOptions {
  BaseDirection base = BaseDirection::Auto;  // paragraph direction
  bool shapeArabic = true;                   // joining forms and lam-alef ligatures
  bool mirror = true;                        // mirror brackets inside right-to-left runs
};

/// Converts UTF-8 text from logical to visual order, one paragraph per line ('\n', "\r\n",
/// U+2029 are kept as they are). Invalid UTF-8 becomes U+FFFD.
std::string ReorderToVisual(std::string_view utf8, const ReorderOptions& options = {});

/// Code-point form of ReorderToVisual for a single paragraph (no separators expected).
std::u32string reorderParagraph(std::u32string_view logical, const ReorderOptions& options = {});

/// Direction of a paragraph by its first strong character (LeftToRight when it has none).
BaseDirection paragraphDirection(std::u32string_view text);

/// True when the text holds a character of a right-to-left script (Hebrew, Arabic, ...).
bool hasRightToLeft(std::string_view utf8);

}  // namespace engine::text
