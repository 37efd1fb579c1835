/*
 * Converts between RGBA8 pixel arrays and PNG or JPEG bytes, and moves those bytes to and from
 * disk. Loading goes from the capped file reader to a signature check that picks the decoder.
 * Saving encodes completely in memory before the atomic writer is called, so a failed encode
 * leaves an existing file untouched. Decoders check the size in the header before they allocate
 * pixels, and encoders check that the buffer matches the stated size. Failures are logged and come
 * back as nullopt or false.
 */
#include "engine/gfx/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <png.h>
#include <turbojpeg.h>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace engine {

Image Image::filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Image img;
  img.width = width;
  img.height = height;
  // Widening the first factor makes the whole product size_t: 30000 x 30000 x 4 is 3,600,000,000,
  // which would overflow int.
  img.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = r;
    img.pixels[i + 1] = g;
    img.pixels[i + 2] = b;
    img.pixels[i + 3] = a;
  }
  return img;
}

void Image::flipVertically() {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Half the height, rounded down, keeps the two rows distinct, as memcpy requires. With 5 rows, 0
  // swaps with 4 and 1 with 3, while row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + y * row;
    uint8_t* b = pixels.data() + (height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

namespace {

// Takes 64-bit sides so that the product of two 32-bit header values cannot wrap round and slip
// under the limit.
bool sizeAllowed(uint64_t w, uint64_t h, const char* codec) {
  if (w == 0 || h == 0) {
    log::warningf("{}: refused an image of {}x{} pixels", codec, w, h);
    return false;
  }
  // The limit itself passes: 8192 x 8192 is exactly 67,108,864 pixels, while 8193 x 8192 is
  // refused. This caps a decoded RGBA buffer at 256 MiB.
  if (w * h > kMaxImagePixels) {
    log::warningf("{}: refused an image of {}x{} pixels (more than 64 megapixels)", codec, w, h);
    return false;
  }
  return true;
}

// The codecs walk the pixels by width and height alone, so a shorter buffer would be read past its
// end. empty() comes first and keeps negative sides out of the size_t product.
bool validImage(const Image& image, const char* codec) {
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    log::warningf("{}: cannot encode an image of {}x{} with {} bytes", codec, image.width, image.height,
                  image.pixels.size());
    return false;
  }
  return true;
}

// libpng reports errors through longjmp; everything with a destructor lives outside this frame.
struct PngWriteState {
  std::vector<uint8_t>* out;
  // Filled by pngError before it jumps and read by encodePng afterwards; longer messages are cut
  // to 255 characters.
  char message[256];
};

// Called from libpng's C frames: no exception may leave it, so a failed growth becomes a
// libpng error (a longjmp back to encodePngRaw).
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    state->out->insert(state->out->end(), data, data + length);
  } catch (const std::exception&) {
    grown = false;
  }
  // Raised only after the catch block has ended, so the longjmp does not leave a handler with an
  // exception still active.
  if (!grown) png_error(png, "out of memory for the encoded image");
}
// The output is a vector in memory, so there is nothing to flush.
void pngFlush(png_structp) {}
void pngError(png_structp png, png_const_charp msg) {
  // Uses the error pointer given to png_create_write_struct, which is set from the start, unlike
  // the I/O pointer that png_set_write_fn installs later.
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", msg);
  // libpng requires that its error handler does not return; this lands at the setjmp in
  // encodePngRaw.
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

bool encodePngRaw(const Image& image, int level, PngWriteState* state, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in the libpng calls below resumes here with a nonzero result. png and info are not
  // changed after this point, so both still hold defined values and can be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, state, pngWrite, pngFlush);
  png_set_compression_level(png, level);
  // Fast levels: one cheap filter instead of the adaptive search.
  if (level <= 2) png_set_filter(png, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  // The declared layout equals the one in memory, 8 bits for each of R, G, B and A, so rows need
  // no conversion.
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  // Writes the closing chunk; without it the PNG would be incomplete.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<Image> decodePng(std::span<const uint8_t> bytes) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  // The simplified libpng API checks this field, so it must be set before the header is read.
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    log::warningf("PNG: cannot read the header ({})", img.message);
    png_image_free(&img);
    return std::nullopt;
  }
  // Done between header and pixel allocation: a file of a few bytes can declare enormous sides.
  if (!sizeAllowed(img.width, img.height, "PNG")) {
    png_image_free(&img);
    return std::nullopt;
  }
  // Asks libpng to convert palette, grey and 16-bit sources to RGBA8. It must be set before
  // PNG_IMAGE_SIZE, which computes the buffer size from the format.
  img.format = PNG_FORMAT_RGBA;
  Image out;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  // A row stride of 0 means tightly packed rows, top row first. No background colour is needed
  // because alpha is kept.
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    log::warningf("PNG: corrupt or truncated data ({})", img.message);
    png_image_free(&img);
    return std::nullopt;
  }
  png_image_free(&img);
  return out;
}

std::optional<std::vector<uint8_t>> encodePng(const Image& image, int level) {
  if (!validImage(image, "PNG")) return std::nullopt;
  level = std::clamp(level, 0, 9);
  std::vector<uint8_t> out;
  // A starting guess that spares regrowth, not a limit: 1920 x 1080 reserves 8,294,400 / 4 + 1024
  // = 2,074,624 bytes.
  out.reserve(image.pixels.size() / 4 + 1024);
  // Row pointers into the image's own pixels, not copies. The table lives here rather than in
  // encodePngRaw because a longjmp would skip its destructor.
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.at(0, y));
  PngWriteState state{&out, {}};
  if (!encodePngRaw(image, level, &state, rows.data())) {
    log::warningf("PNG: encoding failed ({})", state.message);
    return std::nullopt;
  }
  return out;
}

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes) {
  tjhandle tj = tjInitDecompress();
  if (!tj) {
    log::error("JPEG: cannot start the decoder");
    return std::nullopt;
  }
  // The header call fills all four, but only the width and height are used.
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp,
                          &colorspace) != 0) {
    log::warningf("JPEG: cannot read the header ({})", tjGetErrorStr2(tj));
    tjDestroy(tj);
    return std::nullopt;
  }
  if (!sizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h), "JPEG")) {
    tjDestroy(tj);
    return std::nullopt;
  }
  Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h * 4);
  // Truncated data decodes with a warning and grey rows; refuse it rather than show garbage.
  int rc = tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.pixels.data(), w, 0, h,
                         TJPF_RGBA, TJFLAG_STOPONWARNING);
  if (rc != 0) {
    // The error text belongs to the handle, so it is logged before tjDestroy.
    log::warningf("JPEG: corrupt or truncated data ({})", tjGetErrorStr2(tj));
    tjDestroy(tj);
    return std::nullopt;
  }
  tjDestroy(tj);
  return out;
}

std::optional<std::vector<uint8_t>> encodeJpeg(const Image& image, int quality) {
  if (!validImage(image, "JPEG")) return std::nullopt;
  quality = std::clamp(quality, 1, 100);
  tjhandle tj = tjInitCompress();
  if (!tj) {
    log::error("JPEG: cannot start the encoder");
    return std::nullopt;
  }
  // A null buffer makes TurboJPEG allocate the output itself, so it has to be released with tjFree
  // on success and failure alike.
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means tightly packed rows. The fast DCT trades some accuracy for speed.
  int rc = tjCompress2(tj, image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &buf, &size, TJSAMP_420,
                       quality, TJFLAG_FASTDCT);
  if (rc != 0) {
    log::warningf("JPEG: encoding failed ({})", tjGetErrorStr2(tj));
    if (buf) tjFree(buf);
    tjDestroy(tj);
    return std::nullopt;
  }
  std::vector<uint8_t> out(buf, buf + size);
  tjFree(buf);
  tjDestroy(tj);
  return out;
}

std::optional<Image> decodeImage(std::span<const uint8_t> bytes) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Each length test runs before the bytes are looked at, so short or empty input falls through to
  // the warning.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return decodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes);
  log::warning("Image: unknown format (neither PNG nor JPEG)");
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path) {
  // Through the capped reader: a huge file, a folder or a device is refused, not read whole.
  const FileBytes file = readFile(path);
  if (!file) {
    std::error_code ec;
    // A missing file gives nullopt without a log line, so callers can probe for optional files.
    // The error_code overload keeps exists() from throwing.
    if (std::filesystem::exists(path, ec)) log::warningf("{}", file.error);
    return std::nullopt;
  }
  return std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
}

bool writeFileBytesAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // The view carries an explicit length, so zero bytes in the data do not end it.
  auto status = writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!status) log::warningf("Cannot write {} ({})", path.string(), status.error);
  return status.ok;
}

std::optional<Image> loadImageFile(const std::filesystem::path& path) {
  auto bytes = readFileBytes(path);
  if (!bytes) {
    log::warningf("Image: cannot read {}", path.string());
    return std::nullopt;
  }
  auto img = decodeImage(*bytes);
  // The decoders log the cause but do not know the path; this line adds it.
  if (!img) log::warningf("Image: cannot decode {}", path.string());
  return img;
}

bool savePngFile(const std::filesystem::path& path, const Image& image, int level) {
  auto bytes = encodePng(image, level);
  return bytes && writeFileBytesAtomic(path, *bytes);
}

bool saveJpegFile(const std::filesystem::path& path, const Image& image, int quality) {
  auto bytes = encodeJpeg(image, quality);
  return bytes && writeFileBytesAtomic(path, *bytes);
}

}  // namespace engine
