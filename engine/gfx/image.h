#pragma once
// RGBA8 images and the PNG / JPEG codecs. No GL here, so content tools can link it alone.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine {

/// An RGBA8 picture, rows top to bottom, 4 bytes per pixel.
struct Image {
  int width = 0;                  ///< pixels
  int height = 0;                 ///< pixels
  std::vector<uint8_t> pixels;    ///< width * height * 4 bytes, row 0 is the top row

  /// A width x height image filled with one colour.
  static Image filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
  bool empty() const { return width <= 0 || height <= 0; }
  /// Pointer to pixel (x, y), y counted from the top.
  uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
  /// Reverses the row order in place (GL read-backs come bottom row first).
  void flipVertically();
};

/// Largest picture a decoder accepts: 64 megapixels.
inline constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

/// Decodes a PNG of any colour type to RGBA8; nullopt (and a log line) when corrupt, truncated or too large.
std::optional<Image> decodePng(std::span<const uint8_t> bytes);
/// Encodes RGBA8 to PNG; level 0 (store) .. 9 (smallest), default 6.
std::optional<std::vector<uint8_t>> encodePng(const Image& image, int level = 6);
/// Decodes a baseline or progressive JPEG to RGBA8 (alpha 255); nullopt with a log line on failure.
std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes);
/// Encodes to JPEG (alpha dropped, 4:2:0); quality 1..100, default 75.
std::optional<std::vector<uint8_t>> encodeJpeg(const Image& image, int quality = 75);

/// Decodes by content (PNG or JPEG signature).
std::optional<Image> decodeImage(std::span<const uint8_t> bytes);

/// Reads a whole file of at most kDefaultMaxReadBytes; nullopt when it cannot be read (logged when it exists).
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path);
/// Writes a file atomically (temporary file in the same folder, then rename).
bool writeFileBytesAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

/// Loads a .png or .jpg/.jpeg file (decoded by content).
std::optional<Image> loadImageFile(const std::filesystem::path& path);
/// Saves as PNG, atomically.
bool savePngFile(const std::filesystem::path& path, const Image& image, int level = 6);
/// Saves as JPEG, atomically.
bool saveJpegFile(const std::filesystem::path& path, const Image& image, int quality = 75);

}  // namespace engine
