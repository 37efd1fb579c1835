#pragma once
// Animated GIF writer: each frame quantised to 256 colours with libimagequant and written with
// giflib as GIF89a, looping forever. The file appears under its name only once closed (it is
// written to a temporary file that is renamed).
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/gfx/image.h"

typedef struct GifFileType GifFileType;

namespace engine {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  /// Starts a width x height animation; delay per frame in 1/100 s. False (logged) on failure.
  bool open(const std::filesystem::path& path, int width, int height, int delayCentiseconds = 4);
  /// Adds a frame shown for delayCentiseconds (-1: the default from open); it is scaled to the
  /// animation's size when it differs.
  bool addFrame(const Image& frame, int delayCentiseconds = -1);
  /// Finishes the file and moves it into place; false when nothing could be written.
  bool close();
  /// Drops an unfinished file.
  void abort();
  bool isOpen() const { return gif_ != nullptr; }
  int frameCount() const { return frames_; }

 private:
  GifFileType* gif_ = nullptr;
  std::filesystem::path path_, tmp_;
  int width_ = 0, height_ = 0, delay_ = 4, frames_ = 0;
  bool failed_ = false;
};

/// Box-filtered resize (used to shrink screen frames for recordings and icons).
Image resizeImage(const Image& source, int width, int height);

}  // namespace engine
