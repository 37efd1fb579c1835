#pragma once
// Turning the recording ring into the shared animation: finger marks drawn over each frame, then
// the frames encoded as an animated GIF and written atomically, all on a worker thread. The main
// thread hands over copies of the pixels, so the ring (and a rebuilt body) stay free to change.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/math.h"
#include "engine/gfx/image.h"

namespace game {

/// One frame handed to the encoder: its pixels and the fingers on it, in picture pixels from the
/// top left.
struct RecordedFrame {
  engine::Image image;
  std::vector<Vec2> fingers;
};

/// Draws a soft finger mark centred at (x, y) pixels from the top left: a light disc that fades
/// out toward its rim, inside a thin violet ring; radius in pixels.
void DrawFingerMark(engine::Image& image, Vec2 centre, float radius);

/// Radius of a finger mark on a 400-pixel frame, pixels.
inline constexpr float kFingerMarkRadius = 26;

/// What an encoding gave: the file written, or why not, and the frames with their marks.
struct [[nodiscard]] ShareResult {
  bool ok = false;
  std::string error;                  // empty when ok
  std::filesystem::path file;
  std::vector<engine::Image> frames;  // the encoded frames, finger marks drawn
};

/// One encoding at a time on its own thread.
class ShareEncoder {
 public:
  ShareEncoder() = default;
  ~ShareEncoder() { wait(); }
  ShareEncoder(const ShareEncoder&) = delete;
  ShareEncoder& operator=(const ShareEncoder&) = delete;

  /// Starts encoding the frames into `file` (delay per frame in 1/100 s); false when an encoding
  /// is still running or there are no frames.
  bool start(std::vector<RecordedFrame> frames, std::filesystem::path file, int delayCentiseconds, int threads = 0);
  /// True from start until the result was taken.
  bool busy() const { return running_; }
  /// Share of the frames remapped so far, 0..1.
  float progress() const;
  /// The result once the encoding finished (then the encoder is free again); none before.
  std::optional<ShareResult> take();
  /// Blocks until a running encoding finished (tests, shutdown); the result stays to be taken.
  void wait();

 private:
  std::thread worker_;
  bool running_ = false;
  std::atomic<bool> finished_{false};
  std::atomic<int> framesDone_{0};
  int frameCount_ = 0;
  ShareResult result_;
};

}  // namespace game
