#pragma once
// Pictures made by the tests: a JPEG carrying an EXIF orientation (written by hand), a truncated
// JPEG, and a PNG whose header claims 70 megapixels.
#include <cstdint>
#include <vector>

#include "engine/gfx/image.h"

namespace phototest {

/// A w x h picture whose top half is red and bottom half blue, with a green left column band.
inline engine::Image Marked(int w, int h) {
  engine::Image img = engine::Image::filled(w, h, 0, 0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      if (y < h / 2) p[0] = 255, p[1] = 0, p[2] = 0;
      if (x < w / 8) p[0] = 0, p[1] = 255, p[2] = 0;
    }
  return img;
}

/// The JPEG of img with an APP1 EXIF segment (big-endian TIFF, one IFD0 entry: Orientation).
inline std::vector<uint8_t> JpegWithOrientation(const engine::Image& img, uint16_t orientation) {
  std::vector<uint8_t> jpeg = *engine::encodeJpeg(img, 92);
  const std::vector<uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0, 8,              // header, IFD0 at 8
                                     0, 1,                                     // one entry
                                     0x01, 0x12, 0, 3, 0, 0, 0, 1,             // Orientation, SHORT, 1
                                     uint8_t(orientation >> 8), uint8_t(orientation), 0, 0,
                                     0, 0, 0, 0};                              // no next IFD
  std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const size_t len = app1.size() - 2;
  app1[2] = uint8_t(len >> 8);
  app1[3] = uint8_t(len);
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

/// A real 1 x 1 PNG whose header claims width x height (CRC fixed), so only the size guard stops it.
inline std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = *engine::encodePng(engine::Image::filled(1, 1, 1, 2, 3));
  for (int i = 0; i < 4; ++i) {
    b[16 + i] = uint8_t(width >> (24 - 8 * i));
    b[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    crc ^= b[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return b;
}

}  // namespace phototest
