/*
 * Draws finger marks into recorded frames, then encodes and writes the animation on one worker
 * thread. The owning thread calls start, polls progress and collects the outcome with take. The
 * worker fills result_ and sets finished_ last, while running_ belongs to the owning thread and
 * stays set until take has joined the worker.
 */
#include "game/capture/share_recording.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/threads.h"
#include "engine/gfx/gif.h"
#include "engine/services/files.h"

namespace game {

void DrawFingerMark(engine::Image& image, Vec2 centre, float radius) {
  if (image.empty() || radius <= 0) return;
  const float ring = 2.5f;  // pixels
  // The box is clipped to the image, so a mark partly outside draws only its overlap and one
  // wholly outside gives empty loops.
  const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - radius - ring)));
  const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(centre.x + radius + ring)));
  const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - radius - ring)));
  const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(centre.y + radius + ring)));
  auto blend = [](uint8_t* p, float r, float g, float b, float a) {
    p[0] = static_cast<uint8_t>(std::lround(p[0] + (r - p[0]) * a));
    p[1] = static_cast<uint8_t>(std::lround(p[1] + (g - p[1]) * a));
    p[2] = static_cast<uint8_t>(std::lround(p[2] + (b - p[2]) * a));
  };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
      uint8_t* p = image.at(x, y);
      if (d < radius) {
        const float t = d / radius;
        // The cubic keeps the pad nearly even and fades it late: opacity is 0.7 at the centre,
        // about 0.61 at half the radius and 0 at the rim.
        blend(p, 255, 255, 255, 0.7f * (1 - t * t * t));  // soft white pad
      }
      // Cover is full within 1.5 pixels of the radius and falls to 0 at 2.5, which smooths both
      // edges of the rim.
      const float ringCover = std::clamp(ring - std::abs(d - radius), 0.f, 1.f);
      if (ringCover > 0) blend(p, 125, 100, 226, 0.85f * ringCover);  // violet rim
    }
}

bool ShareEncoder::start(std::vector<RecordedFrame> frames, std::filesystem::path file, int delayCentiseconds,
                         int threads) {
  if (busy() || frames.empty()) return false;
  if (worker_.joinable()) worker_.join();
  running_ = true;
  // All state the worker writes is reset before launch; resetting it later could erase progress or
  // a finished result.
  finished_ = false;
  framesDone_ = 0;
  frameCount_ = static_cast<int>(frames.size());
  result_ = {};
  worker_ = engine::startThreadOrRun([this, frames = std::move(frames), file = std::move(file), delayCentiseconds, threads]() mutable {
    ShareResult r;
    r.file = file;
    r.frames.reserve(frames.size());
    for (RecordedFrame& f : frames) {
      // The mark scales with the frame: radius 26 at 400 pixels wide, 52 at 800. It must be drawn
      // before the image is moved out below.
      for (Vec2 p : f.fingers) DrawFingerMark(f.image, p, kFingerMarkRadius * f.image.width / 400.f);
      r.frames.push_back(std::move(f.image));
    }
    engine::GifOptions options{.delayCentiseconds = delayCentiseconds, .threads = threads,
                               .framesPerPalette = static_cast<int>(r.frames.size())};
    options.onProgress = [this](int done, int) { framesDone_ = done; };
    engine::GifBytes gif = engine::encodeGif(r.frames, options);
    if (!gif) {
      r.error = fmt::format("the animation could not be made: {}", gif.error);
    } else if (engine::FileStatus s = engine::writeFileAtomic(file, *gif.bytes); !s) {
      r.error = fmt::format("{} could not be written: {}", file.string(), s.error);
    } else {
      r.ok = true;
    }
    // The result has to be complete before the flag is set, because take reads it from another
    // thread once it sees finished_.
    result_ = std::move(r);
    finished_ = true;
  }, "Share animation");
  return true;
}

float ShareEncoder::progress() const {
  if (!busy()) return 0;
  // Tested before the frame count, so an encoding that failed part way still reads as 1.
  if (finished_) return 1;
  return frameCount_ > 0 ? static_cast<float>(framesDone_) / static_cast<float>(frameCount_) : 0.f;
}

std::optional<ShareResult> ShareEncoder::take() {
  if (!running_ || !finished_) return std::nullopt;
  if (worker_.joinable()) worker_.join();
  running_ = false;
  return std::move(result_);
}

void ShareEncoder::wait() {
  // running_ stays set here, so start keeps refusing until take has collected the result.
  if (worker_.joinable()) worker_.join();
}

}  // namespace game
