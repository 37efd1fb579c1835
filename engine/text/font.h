#pragma once
// Fonts: a FreeType face plus a HarfBuzz font at one pixel size, the font search path,
// and the UI font chain (DejaVu Sans, DejaVu Sans Bold, the Material icon font).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct hb_font_t;
struct hb_buffer_t;

namespace engine::text {

/// File names of the faces the build copies into resources/fonts.
inline constexpr std::string_view kRegularFontFile = "DejaVuSans.ttf";
inline constexpr std::string_view kBoldFontFile = "DejaVuSans-Bold.ttf";
inline constexpr std::string_view kIconFontFile = "MaterialIcons-Regular.ttf";

/// Sets the folder searched first for font files (empty path: clear the override).
void setFontDirectory(const std::filesystem::path& dir);
/// Folders searched for font files, in order: the override, $SLIME_FONT_DIR, the build's
/// resources/fonts, then the system font folders of the Debian packages.
std::vector<std::filesystem::path> fontSearchPaths();
/// The first existing file of that name in the search path.
std::optional<std::filesystem::path> findFontFile(std::string_view fileName);

/// Vertical metrics of a font at its pixel size, in pixels (y up: descender is negative).
struct FontMetrics {
  float ascender = 0;   // baseline to the top of the line box
  float descender = 0;  // baseline to the bottom of the line box (negative)
  float lineGap = 0;    // baseline-to-baseline distance
};

/// An 8-bit coverage bitmap of one glyph with its bearing (pixels, y up from the baseline).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // pen position to the bitmap's left edge
  int top = 0;   // baseline to the bitmap's top edge
  std::vector<std::uint8_t> alpha;  // width * height, rows top down
};

/// One face at one pixel size: FreeType for coverage and rasterising, HarfBuzz for shaping.
class Font {
 public:
  /// Loads a font file; logs and returns null when the file is missing or unreadable.
  static std::unique_ptr<Font> load(const std::filesystem::path& file, int pixelSize);
  /// Makes a font from file bytes shared with other sizes of the same face.
  static std::unique_ptr<Font> fromData(std::shared_ptr<const std::vector<unsigned char>> data,
                                        int pixelSize, std::string name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Process-unique id (atlas keys).
  std::uint32_t id() const { return id_; }
  /// Em size in pixels.
  int pixelSize() const { return pixelSize_; }
  /// Name given at load (the file name).
  const std::string& name() const { return name_; }
  /// Glyph index of a code point, 0 when the face lacks it.
  std::uint32_t glyphIndex(char32_t cp) const;
  bool hasGlyph(char32_t cp) const { return glyphIndex(cp) != 0; }
  FontMetrics metrics() const { return metrics_; }
  /// Rasterises a glyph (light hinting, 8-bit coverage); false on a FreeType error.
  bool rasterize(std::uint32_t glyph, GlyphBitmap& out) const;
  /// The HarfBuzz font for shaping (owned by this Font).
  hb_font_t* hbFont() const;

 private:
  struct Impl;
  Font() = default;
  std::unique_ptr<Impl> impl_;
  std::uint32_t id_ = 0;
  int pixelSize_ = 0;
  std::string name_;
  FontMetrics metrics_;
};

/// Which face of the chain a text uses first.
enum class FontWeight { Regular, Bold };

/// The UI font chain. A code point is drawn with the first face that has it:
/// regular text tries Regular, Bold, Icons; bold text tries Bold, Regular, Icons.
/// Faces are loaded once; fonts for each pixel size are made on demand and kept. Main thread only.
class FontSet {
 public:
  /// File names of the three faces (looked up with findFontFile unless they are paths).
  struct Desc {
    std::string regular{kRegularFontFile};
    std::string bold{kBoldFontFile};
    std::string icons{kIconFontFile};
  };
  /// Result of load: the set, or an error that names the missing file and where it was looked for.
  struct LoadResult {
    std::unique_ptr<FontSet> fonts;
    std::string error;
  };
  /// Loads all three faces; a missing or unreadable file is an error (logged).
  static LoadResult load(const Desc& desc);
  /// Loads the default faces (DejaVu Sans, DejaVu Sans Bold, Material Icons).
  static LoadResult load();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  /// The fallback chain at a pixel size (clamped to 1..512), first face first.
  const std::vector<Font*>& chain(FontWeight weight, int pixelSize);
  /// One face at a pixel size (0 regular, 1 bold, 2 icons).
  Font& face(int faceIndex, int pixelSize);
  /// A HarfBuzz buffer reused by layout.
  hb_buffer_t* shapingBuffer() const { return buffer_; }

 private:
  FontSet() = default;
  std::shared_ptr<const std::vector<unsigned char>> data_[3];
  std::string names_[3];
  std::map<int, std::unique_ptr<Font>> sizes_[3];
  std::map<std::pair<int, int>, std::vector<Font*>> chains_;
  hb_buffer_t* buffer_ = nullptr;
};

}  // namespace engine::text
