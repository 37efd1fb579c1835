/*
 * Writes rendered frames to disk as single screenshots, a GIF recording and a folder of numbered
 * PNGs. afterFrame reads the screen at most once per frame and passes the same image to each
 * output that wants it. Outputs are opened on first use, and the GIF counts as written only after
 * finish closes it. Problems are logged and collected in failures_, and successful outputs are
 * listed in written_.
 */
#include "engine/platform/capture.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace engine {

// Splits at the first colon, so "120:out/shot.png" gives frame 120 and the path out/shot.png, and
// later colons belong to the path. A missing part, frame 0, trailing characters such as "12x:" or
// a number too large for 64 bits gives nullopt.
std::optional<ScreenshotRequest> parseScreenshotSpec(std::string_view spec) {
  const auto colon = spec.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= spec.size()) return std::nullopt;
  uint64_t frame = 0;
  auto [ptr, ec] = std::from_chars(spec.data(), spec.data() + colon, frame);
  if (ec != std::errc() || ptr != spec.data() + colon || frame == 0) return std::nullopt;
  return ScreenshotRequest{frame, std::filesystem::path(std::string(spec.substr(colon + 1)))};
}

bool FrameCapture::active() const {
  return !options_.screenshots.empty() || !options_.recordGif.empty() || !options_.recordFrames.empty();
}

// Strictly later: with one screenshot at frame 10 this is true after frame 9 and false after frame
// 10. Recordings do not count.
bool FrameCapture::wantsFrameAfter(uint64_t frame) const {
  return std::any_of(options_.screenshots.begin(), options_.screenshots.end(),
                     [&](const ScreenshotRequest& r) { return r.frame > frame; });
}

void FrameCapture::fail(std::string why) {
  log::error(why);
  failures_.push_back(std::move(why));
}

void FrameCapture::afterFrame(Platform& platform, uint64_t frame) {
  const bool shot = std::any_of(options_.screenshots.begin(), options_.screenshots.end(),
                                [&](const ScreenshotRequest& r) { return r.frame == frame; });
  // Counts from frame 1, so recordEvery 3 takes frames 1, 4, 7. Values below 1 act as 1, which
  // also avoids a modulo by zero.
  const bool gifFrame = !options_.recordGif.empty() && (frame - 1) % static_cast<uint64_t>(std::max(options_.recordEvery, 1)) == 0;
  const bool folderFrame = !options_.recordFrames.empty();
  // Leaves before the screen is read back when no output wants this frame.
  if (!shot && !gifFrame && !folderFrame) return;
  auto screen = platform.readScreen();
  if (!screen) {
    fail(fmt::format("frame {} could not be read back from the screen", frame));
    return;
  }
  // Goes through the whole list, because several requests may name the same frame with different
  // files.
  for (const auto& r : options_.screenshots) {
    if (r.frame != frame) continue;
    if (FileStatus folder = ensureOutputFolder(r.file.parent_path()); !folder) {
      fail(fmt::format("screenshot {}: {}", r.file.string(), folder.error));
    } else if (savePngFile(r.file, *screen, options_.pngLevel)) {
      log::infof("Screenshot of frame {}: {}", frame, r.file.string());
      written_.push_back(r.file);
    } else {
      fail(fmt::format("screenshot {} could not be written", r.file.string()));
    }
  }
  if (gifFrame) {
    if (!gifStarted_) {
      // Set before the attempt, so a recording that fails to open is reported once and not tried
      // again on later frames.
      gifStarted_ = true;
      const int side = std::max(screen->width, screen->height);
      // Only shrinks, keeping the proportions: with gifMaxSide 480, a 1920x1080 screen scales by
      // 0.25 to 480x270.
      const double scale = side > options_.gifMaxSide ? static_cast<double>(options_.gifMaxSide) / side : 1.0;
      const int delay = std::max(1, 100 * std::max(options_.recordEvery, 1) / std::max(platform.targetFrameRate(), 1));
      if (FileStatus folder = ensureOutputFolder(options_.recordGif.parent_path()); !folder)
        fail(fmt::format("recording {}: {}", options_.recordGif.string(), folder.error));
      else if (!gif_.open(options_.recordGif, std::max(1, static_cast<int>(screen->width * scale)),
                          std::max(1, static_cast<int>(screen->height * scale)), delay))
        fail(fmt::format("recording {} could not be started", options_.recordGif.string()));
    }
    if (gif_.isOpen()) {
      // Whole centiseconds per frame, carrying the remainder so the run keeps real time.
      gifClock_ += static_cast<double>(std::max(options_.recordEvery, 1)) / std::max(platform.targetFrameRate(), 1);
      // The delay is the rounded total time minus what was already handed out. At 30 frames per
      // second with recordEvery 1, the totals are 3, 7, 10, so the delays are 3, 4, 3 and the
      // rounding error does not build up.
      const int delay = std::max(1, static_cast<int>(gifClock_ * 100 + 0.5) - gifCentiseconds_);
      gifCentiseconds_ += delay;
      gif_.addFrame(*screen, delay);
    }
  }
  if (folderFrame) {
    if (!framesStarted_) {
      // The folder is prepared and listed in written_ once, not for each frame.
      framesStarted_ = true;
      if (FileStatus st = ensureOutputFolder(options_.recordFrames); !st) {
        framesFailed_ = true;
        fail(fmt::format("frame folder: {}", st.error));
      } else
        written_.push_back(options_.recordFrames);
    }
    const auto file = options_.recordFrames / fmt::format("frame_{:05}.png", frame);
    if (!framesFailed_ && !savePngFile(file, *screen, 1)) {
      framesFailed_ = true;  // one reason is enough; the folder's other frames would fail alike
      fail(fmt::format("frame {} could not be written", file.string()));
    }
  }
}

// Does nothing when no GIF is open. The frame count is taken before closing, for the log line.
void FrameCapture::finish() {
  if (gif_.isOpen()) {
    const int frames = gif_.frameCount();
    if (gif_.close()) {
      log::infof("Recording ({} frames): {}", frames, options_.recordGif.string());
      written_.push_back(options_.recordGif);
    } else {
      fail(fmt::format("recording {} could not be written", options_.recordGif.string()));
    }
  }
}

}  // namespace engine
