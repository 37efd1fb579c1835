/*
 * Turns PNG or JPEG bytes into an upright RGBA image within an edge limit, or into an error
 * sentence. A file first passes type and size checks, then decodePhoto picks the decoder by the
 * leading bytes. A JPEG is decoded at a reduced scale, turned by its EXIF orientation and
 * box-shrunk to the exact limit; a PNG is decoded whole and then shrunk. A failure travels as an
 * empty image with a message, and later steps run only when an image is present.
 */
#include "engine/gfx/photo_decode.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include <turbojpeg.h>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::uintmax_t kMaxPhotoFileBytes = std::uintmax_t{256} << 20;

bool isPng(std::span<const uint8_t> b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool isJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Checked reads from a TIFF block of either byte order.
struct TiffReader {
  std::span<const uint8_t> d;
  bool little = true;
  // u16 and u32 do no checks of their own, so callers must pass ok() first. Testing off before
  // subtracting keeps d.size() - off from wrapping below zero.
  bool ok(size_t off, size_t n) const { return off <= d.size() && n <= d.size() - off; }
  uint16_t u16(size_t off) const {
    return little ? uint16_t(d[off] | d[off + 1] << 8) : uint16_t(d[off] << 8 | d[off + 1]);
  }
  uint32_t u32(size_t off) const {
    return little ? uint32_t(d[off]) | uint32_t(d[off + 1]) << 8 | uint32_t(d[off + 2]) << 16 | uint32_t(d[off + 3]) << 24
                  : uint32_t(d[off]) << 24 | uint32_t(d[off + 1]) << 16 | uint32_t(d[off + 2]) << 8 | uint32_t(d[off + 3]);
  }
};

// Walks the 12-byte directory entries and lets the first 0x0112 entry decide. Whatever cannot be
// read gives 1, which applyExifOrientation leaves unturned.
int orientationFromTiff(std::span<const uint8_t> tiff) {
  TiffReader r{tiff};
  if (!r.ok(0, 8)) return 1;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    r.little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    r.little = false;
  else
    return 1;
  if (r.u16(2) != 42) return 1;
  const size_t ifd = r.u32(4);
  if (!r.ok(ifd, 2)) return 1;
  const size_t count = r.u16(ifd);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = ifd + 2 + i * 12;
    if (!r.ok(e, 12)) return 1;
    if (r.u16(e) != 0x0112) continue;
    const uint16_t type = r.u16(e + 2);
    // A type 3 value sits in the first two bytes of the field in either byte order, so it is read
    // as 16 bits: big-endian 00 06 00 00 gives 6, where a 32-bit read would give 393216.
    const uint16_t v = type == 3 ? r.u16(e + 8) : type == 4 ? uint16_t(r.u32(e + 8)) : 0;
    return v >= 1 && v <= 8 ? v : 1;
  }
  return 1;
}

Image flipX(Image img) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width / 2; ++x) std::swap_ranges(img.at(x, y), img.at(x, y) + 4, img.at(img.width - 1 - x, y));
  return img;
}

// Pixel (x, y) goes to (y, x).
Image transpose(const Image& img) {
  Image out;
  out.width = img.height;
  out.height = img.width;
  out.pixels.resize(img.pixels.size());
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) std::copy_n(img.at(x, y), 4, out.at(y, x));
  return out;
}

// Box filter by whole and partial source pixels: each output pixel averages the block it covers.
Image boxShrink(const Image& src, int w, int h) {
  Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h * 4);
  const double sx = double(src.width) / w, sy = double(src.height) / h;
  for (int y = 0; y < h; ++y) {
    const int y0 = int(y * sy), y1 = std::max(y0 + 1, std::min(src.height, int((y + 1) * sy)));
    for (int x = 0; x < w; ++x) {
      // Block edges are cut to whole pixels, and a block is at least one pixel wide. Shrinking
      // width 4000 to 1024 gives sx 3.90625, so column 0 averages source columns 0 to 2 and column
      // 1 averages 3 to 6.
      const int x0 = int(x * sx), x1 = std::max(x0 + 1, std::min(src.width, int((x + 1) * sx)));
      if (x1 - x0 == 1 && y1 - y0 == 1) {  // a ratio near 1 covers one pixel: a copy
        std::copy_n(src.at(x0, y0), 4, out.at(x, y));
        continue;
      }
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const uint8_t* p = src.at(xx, yy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
      uint8_t* o = out.at(x, y);
      for (int c = 0; c < 4; ++c) o[c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return out;
}

// A JPEG decoded at the smallest of the decoder's scales that still covers maxEdge.
DecodedPhoto decodeJpegScaled(std::span<const uint8_t> bytes, int maxEdge) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return {std::nullopt, "The photo decoder could not start"};
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp, &colorspace) != 0) {
    log::warningf("JPEG: cannot read the header ({})", tjGetErrorStr2(tj));
    tjDestroy(tj);
    return {std::nullopt, "This photo is damaged or incomplete"};
  }
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels) {
    tjDestroy(tj);
    return {std::nullopt, "This photo is too large (over 64 megapixels)"};
  }
  int sw = w, sh = h;
  if (maxEdge > 0) {
    int n = 0;
    const tjscalingfactor* f = tjGetScalingFactors(&n);
    for (int i = 0; f && i < n; ++i) {
      const int cw = TJSCALED(w, f[i]), ch = TJSCALED(h, f[i]);
      // Keeps the smallest scale whose longer edge still reaches the limit, or the photo's own
      // edge if that is shorter. For 4000x3000 and maxEdge 1024, a scale of 3/8 gives 1500x1125
      // and qualifies, while 1/4 gives 1000 and does not. The area test starts from full size, so
      // enlarging scales lose.
      if (std::max(cw, ch) >= std::min(maxEdge, std::max(w, h)) && cw * int64_t(ch) < sw * int64_t(sh)) {
        sw = cw;
        sh = ch;
      }
    }
  }
  Image out;
  out.width = sw;
  out.height = sh;
  out.pixels.resize(static_cast<size_t>(sw) * sh * 4);
  // Pitch 0 means rows without padding, which matches the buffer size above. Stopping on warnings
  // makes truncated data fail instead of giving a partly filled picture.
  const int rc = tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.pixels.data(), sw, 0, sh,
                               TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_FASTDCT);
  if (rc != 0) {
    log::warningf("JPEG: corrupt or truncated data ({})", tjGetErrorStr2(tj));
    tjDestroy(tj);
    return {std::nullopt, "This photo is damaged or incomplete"};
  }
  tjDestroy(tj);
  return {std::move(out), {}};
}

}  // namespace

int jpegExifOrientation(std::span<const uint8_t> b) {
  if (!isJpeg(b)) return 1;
  size_t off = 2;
  while (off + 4 <= b.size()) {
    if (b[off] != 0xFF) return 1;
    const uint8_t marker = b[off + 1];
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      off += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // image data: no EXIF before it
    const size_t len = size_t(b[off + 2]) << 8 | b[off + 3];
    // len counts its own two bytes, so the segment ends at off + 2 + len and a length below 2 is
    // malformed.
    if (len < 2 || off + 2 + len > b.size()) return 1;
    const size_t body = off + 4;
    // APP1 can carry other data too, so a block without the Exif mark is passed over. Two length
    // bytes and six mark bytes come before the TIFF part, hence len - 8.
    if (marker == 0xE1 && len >= 8 && std::memcmp(b.data() + body, "Exif\0\0", 6) == 0)
      return orientationFromTiff(b.subspan(body + 6, len - 8));
    off += 2 + len;
  }
  return 1;
}

// Combines mirrors with transpose, which swaps width and height. For 6, a 4x3 picture becomes 3x4
// and its top-left pixel lands top right; for 8 it lands bottom left.
Image applyExifOrientation(Image img, int orientation) {
  switch (orientation) {
    case 2: return flipX(std::move(img));
    case 3: img = flipX(std::move(img)); img.flipVertically(); return img;
    case 4: img.flipVertically(); return img;
    case 5: return transpose(img);
    case 6: return flipX(transpose(img));  // stored turned left: turn clockwise
    case 7: { Image t = flipX(transpose(img)); t.flipVertically(); return t; }
    case 8: { Image t = transpose(img); t.flipVertically(); return t; }
    default: return img;
  }
}

Image shrinkToFit(Image image, int maxEdge) {
  const int edge = std::max(image.width, image.height);
  if (maxEdge <= 0 || edge <= maxEdge || image.empty()) return image;
  const double k = double(maxEdge) / edge;
  // The floor of 1 keeps a very thin picture from losing its short side: 5000x2 at limit 1000
  // gives 0.4 + 0.5, which truncates to 0.
  const int w = std::max(1, int(image.width * k + 0.5)), h = std::max(1, int(image.height * k + 0.5));
  return boxShrink(image, w, h);
}

DecodedPhoto decodePhoto(std::span<const uint8_t> bytes, int maxEdge) {
  DecodedPhoto d;
  if (isJpeg(bytes)) {
    d = decodeJpegScaled(bytes, maxEdge);
    if (d) d.image = applyExifOrientation(std::move(*d.image), jpegExifOrientation(bytes));
  } else if (isPng(bytes)) {
    d.image = decodePng(bytes);
    if (!d) d.error = "This picture is damaged, incomplete or over 64 megapixels";
  } else {
    d.error = "This file is not a PNG or JPEG picture";
  }
  // The JPEG scale only comes near the limit, so the exact size is made here for both formats.
  if (d) d.image = shrinkToFit(std::move(*d.image), maxEdge);
  return d;
}

DecodedPhoto loadPhotoFile(const std::filesystem::path& file, int maxEdge) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, "This is not a picture file"};
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // Checked before reading, so an oversized file is not loaded into memory first.
  if (ec || size > kMaxPhotoFileBytes) return {std::nullopt, "This file is too large to be a photo"};
  std::optional<std::vector<uint8_t>> bytes = readFileBytes(file);
  if (!bytes) return {std::nullopt, "This file cannot be read"};
  return decodePhoto(*bytes, maxEdge);
}

}  // namespace engine
