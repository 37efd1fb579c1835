#include "engine/gfx/gif.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <gif_lib.h>
#include <libimagequant.h>

#include "engine/core/log.h"

namespace engine {

Image resizeImage(const Image& src, int width, int height) {
  Image out;
  if (src.empty() || width <= 0 || height <= 0 ||
      src.pixels.size() != static_cast<size_t>(src.width) * src.height * 4)
    return out;
  if (src.width == width && src.height == height) return src;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const int y0 = y * src.height / height;
    const int y1 = std::max(y0 + 1, (y + 1) * src.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * src.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * src.width / width);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = src.at(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* d = out.at(x, y);
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  return out;
}

GifWriter::~GifWriter() { abort(); }

bool GifWriter::open(const std::filesystem::path& path, int width, int height, int delayCentiseconds) {
  abort();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    log::warningf("GIF: bad size {}x{}", width, height);
    return false;
  }
  path_ = path;
  tmp_ = path;
  tmp_ += ".tmp" + std::to_string(::getpid());
  // Own the descriptor so the file gets the usual mode (giflib's own open makes it 0600).
  int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    log::warningf("GIF: cannot write {}", path.string());
    return false;
  }
  int err = 0;
  gif_ = EGifOpenFileHandle(fd, &err);
  if (!gif_) {
    ::close(fd);
    log::warningf("GIF: cannot start {} ({})", path.string(), GifErrorString(err));
    return false;
  }
  EGifSetGifVersion(gif_, true);
  width_ = width;
  height_ = height;
  delay_ = std::max(delayCentiseconds, 1);
  frames_ = 0;
  failed_ = false;
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) failed_ = true;
  // NETSCAPE2.0 application extension: loop forever.
  unsigned char app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  unsigned char loop[] = {1, 0, 0};
  if (!failed_ && (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                   EGifPutExtensionBlock(gif_, sizeof app, app) == GIF_ERROR ||
                   EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
                   EGifPutExtensionTrailer(gif_) == GIF_ERROR))
    failed_ = true;
  if (failed_) {
    log::warningf("GIF: cannot write the header of {}", path.string());
    abort();
    return false;
  }
  return true;
}

bool GifWriter::addFrame(const Image& input, int delayCentiseconds) {
  if (!gif_ || failed_) return false;
  const Image frame = (input.width == width_ && input.height == height_) ? input : resizeImage(input, width_, height_);
  if (frame.empty() || frame.pixels.size() != static_cast<size_t>(width_) * height_ * 4) return false;
  liq_attr* attr = liq_attr_create();
  liq_set_speed(attr, 8);
  liq_set_max_colors(attr, 256);
  liq_image* img = liq_image_create_rgba(attr, frame.pixels.data(), width_, height_, 0);
  liq_result* res = nullptr;
  bool ok = img && liq_image_quantize(img, attr, &res) == LIQ_OK;
  std::vector<uint8_t> indices(static_cast<size_t>(width_) * height_);
  ColorMapObject* map = nullptr;
  if (ok) {
    liq_set_dithering_level(res, 1.0f);
    ok = liq_write_remapped_image(res, img, indices.data(), indices.size()) == LIQ_OK;
  }
  if (ok) {
    const liq_palette* pal = liq_get_palette(res);
    map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
      GifColorType c{0, 0, 0};
      if (static_cast<unsigned>(i) < pal->count) c = {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b};
      map->Colors[i] = c;
    }
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delayCentiseconds >= 0 ? delayCentiseconds : delay_;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_ERROR &&
         EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < height_; ++y)
      ok = EGifPutLine(gif_, indices.data() + static_cast<size_t>(y) * width_, width_) != GIF_ERROR;
  }
  if (map) GifFreeMapObject(map);
  if (res) liq_result_destroy(res);
  if (img) liq_image_destroy(img);
  liq_attr_destroy(attr);
  if (!ok) {
    failed_ = true;
    log::warningf("GIF: cannot add frame {} to {}", frames_, path_.string());
    return false;
  }
  ++frames_;
  return true;
}

bool GifWriter::close() {
  if (!gif_) return false;
  int err = 0;
  const bool closed = EGifCloseFile(gif_, &err) != GIF_ERROR;
  gif_ = nullptr;
  std::error_code ec;
  if (!closed || failed_ || frames_ == 0) {
    log::warningf("GIF: {} was not written", path_.string());
    std::filesystem::remove(tmp_, ec);
    return false;
  }
  std::filesystem::rename(tmp_, path_, ec);
  if (ec) {
    log::warningf("GIF: cannot move {} into place ({})", path_.string(), ec.message());
    std::filesystem::remove(tmp_, ec);
    return false;
  }
  return true;
}

void GifWriter::abort() {
  if (!gif_) return;
  int err = 0;
  EGifCloseFile(gif_, &err);
  gif_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(tmp_, ec);
}

}  // namespace engine
