/*
 * Tracks which GL context is alive, reports what its driver offers and applies scissor rectangles
 * within an optional frame-wide clip. The generation number lets owners of GL objects see that
 * their context is gone; it depends on contextCreated() and contextDestroyed() being called at the
 * matching moments.
 */
#include "engine/gfx/gpu.h"

#include "engine/core/log.h"

namespace engine::gpu {

namespace {
uint64_t gGeneration = 0;
uint64_t gNext = 0;
std::optional<PixelRect> gFrameClip;
}  // namespace

uint64_t contextGeneration() { return gGeneration; }
// Numbers are not reused: the first context is 1, its loss gives 0, and the next one is 2.
void contextCreated() { gGeneration = ++gNext; }
void contextDestroyed() { gGeneration = 0; }

bool isGles() { return !epoxy_is_desktop_gl(); }

bool isSoftwareRenderer() {
  if (gGeneration == 0) return false;
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = r ? r : "";
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software Rasterizer"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

void setFrameClip(std::optional<PixelRect> clip) {
  gFrameClip = clip;
  // Puts the new clip into effect at once, replacing any narrower rectangle set before.
  scissor(std::nullopt);
}

void scissor(std::optional<PixelRect> rect) {
  if (!rect && !gFrameClip) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  PixelRect r = rect ? *rect : *gFrameClip;
  if (rect && gFrameClip) r = r.clippedTo(*gFrameClip);
  glEnable(GL_SCISSOR_TEST);
  // Rectangles that do not overlap may leave a negative size, which GL rejects; zero simply draws
  // nothing.
  glScissor(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
}

std::string describeContext() {
  auto str = [](GLenum e) {
    const auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + ", " + str(GL_RENDERER);
}

bool checkRequiredFeatures() {
  const int version = epoxy_gl_version();
  const bool gles = isGles();
  // epoxy reports versions as major * 10 + minor, so 33 means 3.3.
  const int need = gles ? 30 : 33;
  if (version < need) {
    log::errorf("Graphics: {} {}.{} is required, the driver offers {}.{} ({})", gles ? "OpenGL ES" : "OpenGL",
                need / 10, need % 10, version / 10, version % 10, describeContext());
    return false;
  }
  if (!gles && !epoxy_has_gl_extension("GL_ARB_instanced_arrays") && version < 33) {
    log::error("Graphics: instanced arrays (GL_ARB_instanced_arrays) are required");
    return false;
  }
  return true;
}

}  // namespace engine::gpu
