#pragma once
// An offscreen colour and depth buffer, multisampled or not, that a frame is drawn into and then
// resolved (copied, averaging the samples and scaling to the destination) into another
// framebuffer: the screen, or a render target.
#include "engine/gfx/gpu.h"
#include "engine/gfx/screen.h"

namespace engine {

class FrameBuffer {
 public:
  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  /// Makes the buffer this size with this many samples (clamped to what the driver offers);
  /// false (logged once) when the driver cannot make it.
  bool ensure(PixelSize size, int samples);
  GLuint framebuffer() const { return fbo_; }
  PixelSize size() const { return size_; }
  int samples() const { return samples_; }
  /// Changes each time the buffer is made anew (its picture is then undefined).
  uint64_t storageVersion() const { return storageVersion_; }
  /// Copies the picture into `destination` (0: the screen) stretched to `destinationSize`.
  void resolveTo(GLuint destination, PixelSize destinationSize) const;
  void release();

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  PixelSize size_{};
  int samples_ = 0;
  uint64_t generation_ = 0;
  uint64_t storageVersion_ = 0;
  bool failed_ = false;
};

/// Samples a multisampled buffer may have on this context (1 when none).
int maxSamples();

}  // namespace engine
