/*
 * Keeps an offscreen colour and depth-stencil buffer matched to a wanted size and sample count,
 * and copies its colour into another framebuffer. ensure() must succeed before there is anything
 * to draw into or resolve. The stored context generation tells whether the GL names still belong
 * to the live context; stale names are forgotten, not deleted, because their numbers may denote
 * other objects by then.
 */
#include "engine/gfx/frame_buffer.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

int maxSamples() {
  if (gpu::contextGeneration() == 0) return 1;
  GLint n = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &n);
  return std::max(1, static_cast<int>(n));
}

FrameBuffer::~FrameBuffer() { release(); }

void FrameBuffer::release() {
  if (generation_ != 0 && generation_ == gpu::contextGeneration()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
  fbo_ = color_ = depth_ = 0;
  size_ = {};
  samples_ = 0;
  generation_ = 0;
}

bool FrameBuffer::ensure(PixelSize size, int samples) {
  const uint64_t gen = gpu::contextGeneration();
  if (gen == 0 || size.width < 1 || size.height < 1) return false;
  // Clamped before the comparison below: a request for 16 where the driver offers 8 matches the
  // stored 8 and rebuilds nothing.
  samples = std::clamp(samples, 1, maxSamples());
  if (generation_ != gen) {  // an earlier context took the buffers with it
    fbo_ = color_ = depth_ = 0;
    generation_ = 0;
  }
  if (fbo_ && size == size_ && samples == samples_) return true;
  release();
  generation_ = gen;
  ++storageVersion_;
  // GL takes 0 as single-sampled storage, while 1 may still yield a multisampled one.
  const GLsizei s = samples > 1 ? samples : 0;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, size.width, size.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, size.width, size.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (!failed_)
      log::warningf("Frame buffer {}x{} with {} samples is incomplete (status 0x{:x}); drawing directly",
                    size.width, size.height, samples, status);
    failed_ = true;
    release();
    return false;
  }
  // Recorded only on success; a failed attempt leaves fbo_ at 0, so the next call tries again.
  size_ = size;
  samples_ = samples;
  return true;
}

void FrameBuffer::resolveTo(GLuint destination, PixelSize destinationSize) const {
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
  // A multisampled source is resolved at its own size; a single-sampled one may be stretched.
  const bool stretch = samples_ <= 1 && !(destinationSize == size_);
  // GL rejects a multisampled blit whose rectangles differ in size, so destinationSize counts only
  // for a single-sampled source.
  const PixelSize to = samples_ > 1 ? size_ : destinationSize;
  glBlitFramebuffer(0, 0, size_.width, size_.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT,
                    stretch ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, destination);
}

}  // namespace engine
