#pragma once
// Animated GIF encoding. Frames are grouped in runs that share one palette (libimagequant builds
// it from a sample of the run's frames); every frame is then remapped through a colour lookup
// table with ordered dithering, which stays put from frame to frame, so flat areas do not shimmer;
// a pixel whose shown colour is still close to its new one is left unchanged (transparent).
// Remapping runs on worker threads; giflib compresses the frames in order into memory, and the
// file is written atomically (temporary file, fsync, rename) once it is complete.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/gfx/image.h"

namespace engine {

/// How an animation is encoded.
struct GifOptions {
  int delayCentiseconds = 20;   ///< default frame delay, 1/100 s
  int threads = 0;              ///< remapping threads; 0: the machine's cores, at most 8
  int framesPerPalette = 20;    ///< frames that share one palette
  bool dither = true;           ///< ordered dithering
  int keepTolerance = 10;       ///< colour distance (0..255) under which a pixel keeps the previous frame's colour
  /// Called after each remapped frame with (done, total), on whichever thread did the work.
  std::function<void(int, int)> onProgress;
};

/// The bytes of an animated GIF89a of equally sized frames, looping forever, or the reason it
/// could not be made. Each frame keeps the options' delay unless `delays` gives its own.
struct [[nodiscard]] GifBytes {
  std::optional<std::string> bytes;
  std::string error;  ///< empty on success
  explicit operator bool() const { return bytes.has_value(); }
};
GifBytes encodeGif(std::span<const Image> frames, const GifOptions& options = {},
                   std::span<const int> delays = {});

/// Encodes and writes the file atomically; an error names the file and the reason.
struct [[nodiscard]] GifFileResult {
  bool ok = false;
  std::string error;
  explicit operator bool() const { return ok; }
};
GifFileResult writeGifFile(const std::filesystem::path& path, std::span<const Image> frames,
                           const GifOptions& options = {});

class GifStream;

/// Streams a long animation: frames are collected in runs of framesPerPalette, each run encoded
/// as soon as it is full. The file appears under its name only once closed.
class GifWriter {
 public:
  GifWriter();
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
  bool isOpen() const { return open_; }
  int frameCount() const { return frames_; }

 private:
  bool flushRun();
  std::filesystem::path path_;
  int width_ = 0, height_ = 0, delay_ = 4, frames_ = 0;
  bool open_ = false;
  bool failed_ = false;
  std::vector<Image> run_;
  std::vector<int> runDelays_;
  std::string bytes_;
  std::unique_ptr<GifStream> stream_;
};

/// Box-filtered resize (used to shrink screen frames for recordings and icons).
Image resizeImage(const Image& source, int width, int height);

}  // namespace engine
