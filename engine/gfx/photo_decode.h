#pragma once
// Photos from outside the program: PNG or JPEG decoded with the size guard, JPEG photos turned
// upright by their EXIF orientation, and the longer edge brought down to a limit (JPEG through
// the decoder's own scaled decoding first, so a 12-megapixel photo is never decoded whole).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/gfx/image.h"

namespace engine {

/// A decoded photo, or the reason there is none (a sentence to show the player).
struct [[nodiscard]] DecodedPhoto {
  std::optional<Image> image;
  std::string error;  // empty on success
  explicit operator bool() const { return image.has_value(); }
};

/// The EXIF orientation (1..8) of a JPEG's APP1 segment; 1 when there is none or it is malformed.
int jpegExifOrientation(std::span<const uint8_t> bytes);
/// The picture turned as EXIF orientation 1..8 says, so that it shows upright.
Image applyExifOrientation(Image image, int orientation);
/// A box-filtered copy whose longer edge is at most maxEdge (the image itself when it fits).
Image shrinkToFit(Image image, int maxEdge);

/// Decodes PNG or JPEG bytes, upright, longer edge at most maxEdge (0: no limit).
DecodedPhoto decodePhoto(std::span<const uint8_t> bytes, int maxEdge);
/// Reads and decodes a photo file (refuses files over 256 MiB and anything that is not a file).
DecodedPhoto loadPhotoFile(const std::filesystem::path& file, int maxEdge);

}  // namespace engine
