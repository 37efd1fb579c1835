/*
 * Runs text through FriBidi one paragraph at a time. ReorderToVisual() decodes UTF-8, cuts it at
 * separators and passes each piece to reorderParagraph(), which finds types and embedding levels,
 * shapes while the text is still in logical order, and only then reorders it. The two query
 * functions need only the character types.
 */
#include "engine/text/bidi.h"

#include <vector>

#include <fribidi.h>

#include "engine/text/utf8.h"

namespace engine::text {

std::u32string reorderParagraph(std::u32string_view logical, const ReorderOptions& options) {
  if (logical.empty()) return {};
  const auto len = static_cast<FriBidiStrIndex>(logical.size());
  std::vector<FriBidiChar> str(logical.begin(), logical.end());
  std::vector<FriBidiCharType> types(str.size());
  std::vector<FriBidiBracketType> brackets(str.size());
  std::vector<FriBidiLevel> levels(str.size());
  std::vector<FriBidiArabicProp> arabic(str.size());

  fribidi_get_bidi_types(str.data(), len, types.data());
  fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
  // PAR_ON lets FriBidi take the direction from the text; the levels call writes the resolved
  // direction back into base, which the reordering then uses.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (options.base == BaseDirection::LeftToRight) base = FRIBIDI_PAR_LTR;
  if (options.base == BaseDirection::RightToLeft) base = FRIBIDI_PAR_RTL;
  const FriBidiLevel maxLevel = fribidi_get_par_embedding_levels_ex(
      types.data(), brackets.data(), len, &base, levels.data());
  // The return value is the highest level plus one, so plain left-to-right text gives 1 and 0 is
  // left for failure.
  if (maxLevel == 0) return std::u32string(logical);  // FriBidi failed: keep the logical order

  FriBidiFlags flags = FRIBIDI_FLAG_REORDER_NSM;
  if (options.mirror) flags |= FRIBIDI_FLAG_SHAPE_MIRRORING;
  FriBidiArabicProp* arabicProps = nullptr;
  if (options.shapeArabic) {
    flags |= FRIBIDI_FLAGS_ARABIC;
    fribidi_get_joining_types(str.data(), len, arabic.data());
    fribidi_join_arabic(types.data(), len, levels.data(), arabic.data());
    arabicProps = arabic.data();
  }
  // Changes str in place, and must run before the reorder because levels and joining data are
  // indexed by logical position.
  fribidi_shape(flags, levels.data(), len, arabicProps, str.data());
  if (fribidi_reorder_line(flags, types.data(), len, 0, base, levels.data(), str.data(), nullptr) == 0)
    return std::u32string(logical);

  std::u32string visual;
  visual.reserve(str.size());
  for (FriBidiChar c : str) {
    // Lam-alef ligatures leave a fill character where the alef was.
    if (c == FRIBIDI_CHAR_FILL) continue;
    visual.push_back(static_cast<char32_t>(c));
  }
  return visual;
}

std::string ReorderToVisual(std::string_view utf8, const ReorderOptions& options) {
  const std::u32string text = decodeUtf8(utf8);
  std::u32string out;
  out.reserve(text.size());
  size_t start = 0;
  // One step past the end flushes the last paragraph. In "ab\r\ncd" the pieces are "ab", an empty
  // one between the two separators, and "cd".
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char32_t c = end ? 0 : text[i];
    if (!end && c != U'\n' && c != U'\r' && c != 0x2029) continue;
    out += reorderParagraph(std::u32string_view(text).substr(start, i - start), options);
    if (!end) out.push_back(c);
    start = i + 1;
  }
  return encodeUtf8(out);
}

BaseDirection paragraphDirection(std::u32string_view text) {
  if (text.empty()) return BaseDirection::LeftToRight;
  std::vector<FriBidiChar> str(text.begin(), text.end());
  std::vector<FriBidiCharType> types(str.size());
  fribidi_get_bidi_types(str.data(), static_cast<FriBidiStrIndex>(str.size()), types.data());
  return fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size())) == FRIBIDI_PAR_RTL
             ? BaseDirection::RightToLeft
             : BaseDirection::LeftToRight;
}

bool hasRightToLeft(std::string_view utf8) {
  for (char32_t c : decodeUtf8(utf8)) {
    const FriBidiCharType t = fribidi_get_bidi_type(c);
    // Arabic-Indic digits have a type of their own, so a text of such digits alone gives false.
    if (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL) return true;
  }
  return false;
}

}  // namespace engine::text
