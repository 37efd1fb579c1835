#pragma once
// Captures of drawn frames: PNG screenshots of chosen frames, an animated GIF, or every frame as
// numbered PNG files in a folder. Frames are numbered from 1 (frame N is the N-th frame drawn).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/gif.h"
#include "engine/platform/platform.h"

namespace engine {

/// One "--screenshot FRAME:FILE".
struct ScreenshotRequest {
  uint64_t frame = 0;           ///< 1-based frame number
  std::filesystem::path file;   ///< PNG path
};

/// Parses "FRAME:FILE" (FRAME >= 1); nullopt when malformed.
std::optional<ScreenshotRequest> parseScreenshotSpec(std::string_view spec);

struct CaptureOptions {
  std::vector<ScreenshotRequest> screenshots;
  std::filesystem::path recordGif;      ///< empty: no GIF
  std::filesystem::path recordFrames;   ///< empty: no frame folder
  int recordEvery = 2;                  ///< frames between recorded GIF frames
  int gifMaxSide = 480;                 ///< pixels; GIF frames are scaled down to fit
  int pngLevel = 3;                     ///< compression of screenshots and folder frames
};

class FrameCapture {
 public:
  explicit FrameCapture(CaptureOptions options) : options_(std::move(options)) {}
  ~FrameCapture() { finish(); }
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  /// Call after drawing frame `frame` and before presenting it.
  void afterFrame(Platform& platform, uint64_t frame);
  /// Closes the GIF; the files written so far stay listed.
  void finish();
  /// True when some capture still waits for a later frame than this one.
  bool wantsFrameAfter(uint64_t frame) const;
  bool active() const;
  /// Every file written, in order (the frame folder counts once).
  const std::vector<std::filesystem::path>& written() const { return written_; }
  /// Why each requested output that could not be written failed, in order.
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  void fail(std::string why);

  CaptureOptions options_;
  GifWriter gif_;
  bool gifStarted_ = false;
  bool framesStarted_ = false;
  double gifClock_ = 0;      ///< seconds of animation recorded so far
  int gifCentiseconds_ = 0;  ///< delays written so far, so rounding does not drift
  bool framesFailed_ = false;
  std::vector<std::filesystem::path> written_;
  std::vector<std::string> failures_;
};

}  // namespace engine
