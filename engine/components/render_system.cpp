/*
 * Gathers a scene's meshes and lights, hands them to the renderer once per camera, and composes
 * the result on the screen. A frame passes through up to two buffers: the cameras may draw into a
 * multisampled or scaled one, which is resolved into the kept picture or the screen before the
 * overlay runs, and the kept picture is copied to the screen last. Damage limits drawing to a clip
 * rectangle only while those buffers still hold the previous frame. One-off camera draws reuse the
 * same gathering step but leave the frame's statistics alone. init must succeed before anything is
 * drawn.
 */
#include "engine/components/render_system.h"

#include "engine/components/camera.h"
#include "engine/components/light.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gfx/gpu.h"

namespace engine::components {
namespace {

RenderSystem*& currentSystem() {
  static RenderSystem* s = nullptr;
  return s;
}

}  // namespace

RenderSystem::RenderSystem() { currentSystem() = this; }

RenderSystem::~RenderSystem() {
  // Destroying an older system leaves a newer one in place as the current one.
  if (currentSystem() == this) currentSystem() = nullptr;
}

RenderSystem* RenderSystem::current() { return currentSystem(); }

bool RenderSystem::init() {
  ready_ = renderer_.init();
  return ready_;
}

void RenderSystem::shutdown() {
  screenBuffer_.release();
  picture_.release();
  // Forgetting the kept frame makes the first frame after another init a whole one.
  kept_ = {};
  renderer_.shutdown();
  ready_ = false;
}

// Rebuilds the shared lists from scratch. Mesh pointers are borrowed from the filters, so the
// lists serve only the draw that follows.
void RenderSystem::collect(Scene& scene) {
  items_.clear();
  lights_.clear();
  MeshRenderer::forEach(scene, [&](MeshRenderer& r) {
    Mesh* mesh = r.mesh();
    if (!mesh || r.materials().empty()) return;
    items_.push_back({.mesh = mesh, .materials = r.materials(),
                      .model = r.gameObject().transform().localToWorldMatrix(), .layer = r.gameObject().layer()});
  });
  for (Light* l : Light::allLights(scene)) lights_.push_back(l->gfx());
}

// Runs right after each camera's draw to add that draw's counts to totals that render reset at the
// start of the frame.
void RenderSystem::addStats() {
  const RenderStats& s = renderer_.stats();
  ++stats_.cameras;
  stats_.drawCalls += s.drawCalls;
  stats_.instancedBatches += s.instancedBatches;
  stats_.objects += s.objects;
  stats_.triangles += s.triangles;
}

bool RenderSystem::beginScreenBuffer(PixelSize screen, GLuint finalTarget) {
  const int samples = std::max(quality_.msaaSamples, 1);
  // Multisampling overrides scaling: 4 samples with a scale of 0.5 still draw at full size.
  // Single-sampled, 1080x1920 at 0.5 becomes 540x960, and the minimum of 1 below keeps a tiny
  // screen from rounding to zero.
  const float scale = samples > 1 ? 1.0f : std::clamp(quality_.renderScale, 0.25f, 1.0f);
  const PixelSize drawn{std::max(1, static_cast<int>(std::lround(screen.width * scale))),
                        std::max(1, static_cast<int>(std::lround(screen.height * scale)))};
  const bool offscreen = samples > 1 || !(drawn == screen);
  // If the buffer cannot be made, control falls through and the cameras draw at full size straight
  // into finalTarget.
  if (offscreen && screenBuffer_.ensure(drawn, samples)) {
    renderer_.setScreenTarget(screenBuffer_.framebuffer(), drawn);
    return true;
  }
  // Frees the buffer once the quality no longer asks for it.
  if (!offscreen) screenBuffer_.release();
  renderer_.setScreenTarget(finalTarget, screen);
  return false;
}

// Damage is a single rectangle, so marks far apart also redraw the area between them.
void RenderSystem::addDamage(PixelRect rect) { damage_ = damage_ ? damage_->united(rect) : rect; }

std::optional<PixelRect> RenderSystem::redrawClip(const std::vector<Camera*>& cameras, bool onlyDamage,
                                                 std::optional<PixelRect> damage, PixelSize screen) const {
  // A changed storage version means a buffer no longer holds the last frame. Both buffers must be
  // set up for the current frame before this comparison, which is why render calls
  // beginScreenBuffer first.
  if (!onlyDamage || !damage || kept_ != Kept{picture_.storageVersion(), screenBuffer_.storageVersion(), screen})
    return std::nullopt;
  for (Camera* cam : cameras)
    if (cam->gfx().targetTexture) return std::nullopt;  // its texture is drawn whole every frame
  return damage->clippedTo({0, 0, screen.width, screen.height});
}

// The clip in the cameras' picture, which may be smaller than the screen; a pixel more on each
// side for the filtering of the stretch.
PixelRect RenderSystem::inCameraPicture(PixelRect clip, PixelSize screen) const {
  const PixelSize drawn = screenBuffer_.framebuffer() ? screenBuffer_.size() : screen;
  if (drawn == screen) return clip;
  const float sx = static_cast<float>(drawn.width) / screen.width, sy = static_cast<float>(drawn.height) / screen.height;
  // Rounds outwards so that no touched pixel is missed: at half scale, x = 10 with width 5 covers
  // 5 to 7.5, which becomes 4 to 9 with the margin.
  const int x0 = static_cast<int>(std::floor(clip.x * sx)) - 1, y0 = static_cast<int>(std::floor(clip.y * sy)) - 1;
  const int x1 = static_cast<int>(std::ceil((clip.x + clip.width) * sx)) + 1;
  const int y1 = static_cast<int>(std::ceil((clip.y + clip.height) * sy)) + 1;
  return PixelRect{x0, y0, x1 - x0, y1 - y0}.clippedTo({0, 0, drawn.width, drawn.height});
}

void RenderSystem::render(Scene& scene, PixelSize screen, bool onlyDamage) {
  stats_ = {};
  // Taken and emptied at the start, so damage marked while this frame is drawn counts for the next
  // one.
  const std::optional<PixelRect> damage = std::exchange(damage_, std::nullopt);
  if (!ready_ || gpu::contextGeneration() == 0) return;
  Camera::setScreenSize(screen);
  renderer_.setScreenSize(screen);
  renderer_.settings.targetSamples = quality_.msaaSamples;
  // With a kept picture the frame is drawn into it and copied to the screen, so a later frame
  // may draw just its damaged part again.
  const GLuint finalTarget = keepsPicture_ && picture_.ensure(screen, 1) ? picture_.framebuffer() : 0;
  const bool buffered = beginScreenBuffer(screen, finalTarget);
  collect(scene);
  const std::vector<Camera*> cameras = Camera::allCameras(scene);
  const std::optional<PixelRect> clip = finalTarget ? redrawClip(cameras, onlyDamage, damage, screen) : std::nullopt;
  // The cameras may draw into a smaller buffer, so their clip is in that buffer's pixels.
  if (clip) gpu::setFrameClip(buffered ? inCameraPicture(*clip, screen) : *clip);
  bool screenDrawn = false;
  for (Camera* cam : cameras) {
    engine::Camera& c = cam->gfx();
    renderer_.render(c, items_, lights_);
    addStats();
    if (!c.targetTexture) screenDrawn = true;
  }
  // From here on drawing is at screen size, so the clip returns to screen pixels for the resolve
  // and the overlay.
  if (clip) gpu::setFrameClip(clip);
  // Without a camera that drew the screen, the buffer has no picture of this frame to copy.
  if (buffered && screenDrawn) screenBuffer_.resolveTo(finalTarget, screen);
  renderer_.setScreenTarget(0, screen);  // one-off camera draws between frames go to the screen
  glBindFramebuffer(GL_FRAMEBUFFER, finalTarget);
  glViewport(0, 0, screen.width, screen.height);
  if (!screenDrawn) {  // nothing draws the screen: show black rather than last frame's picture
    // glClear respects the depth mask, so depth would stay uncleared if the last draw had turned
    // depth writes off.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (overlay_) {
    overlay_();
    // The overlay may bind other targets or change the viewport, so both are set again.
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget);
    glViewport(0, 0, screen.width, screen.height);
  }
  // Lifted before the final copy, so the screen receives the whole kept picture and not just the
  // damaged part.
  if (clip) gpu::setFrameClip(std::nullopt);
  if (finalTarget) picture_.resolveTo(0, screen);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Recorded after drawing, with the storage this frame used; an empty record forces the next
  // frame to be drawn whole.
  kept_ = finalTarget ? Kept{picture_.storageVersion(), screenBuffer_.storageVersion(), screen} : Kept{};
  renderer_.renderTargets().endFrame();
}

bool RenderSystem::renderCamera(Camera& camera, Texture* target, std::optional<uint32_t> cullingMask) {
  if (!ready_ || gpu::contextGeneration() == 0) return false;
  collect(camera.scene());
  engine::Camera c = camera.gfx();  // a copy: the component keeps its own target and mask
  if (target) {
    if (!target->isRenderTarget()) {
      log::errorf("Camera '{}': {} is not a render target", camera.gameObject().path(), target->name());
      return false;
    }
    // The aliasing constructor with an empty owner gives a pointer that never deletes target;
    // target only has to outlive this call, as c is local.
    c.targetTexture = std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, target);  // not owned
  }
  if (cullingMask) c.cullingMask = *cullingMask;
  renderer_.render(c, items_, lights_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

std::shared_ptr<Texture> RenderSystem::renderToTexture(Camera& camera, int width, int height,
                                                       std::optional<uint32_t> cullingMask,
                                                       std::shared_ptr<Texture> into) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    log::errorf("renderToTexture: bad size {}x{}", width, height);
    return nullptr;
  }
  if (into && (into->width() != width || into->height() != height)) {
    log::errorf("renderToTexture: the texture is {}x{}, not {}x{}", into->width(), into->height(), width, height);
    return nullptr;
  }
  auto& pool = renderer_.renderTargets();
  // The camera needs a render target, while the result is a readable texture, so the picture
  // passes through a pooled target and CPU pixels.
  std::shared_ptr<Texture> temp = pool.getTemporary(width, height, true);
  const bool drawn = renderCamera(camera, temp.get(), cullingMask);
  std::optional<Image> picture = drawn ? readPixels(*temp) : std::nullopt;
  // Handed back whether or not the draw worked; the pixels are already in picture by then.
  pool.releaseTemporary(temp);
  if (!picture) return nullptr;
  if (!into) return Texture::fromImage(std::move(*picture), camera.gameObject().name());
  into->setPixels(std::move(*picture));
  return into;
}

std::optional<Image> RenderSystem::readPixels(Texture& texture) {
  if (!texture.isRenderTarget()) {
    // An ordinary texture is answered from its CPU image, so this path needs no GPU context.
    if (texture.image().empty()) return std::nullopt;
    return texture.image();
  }
  if (gpu::contextGeneration() == 0 || !texture.readBack()) return std::nullopt;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return texture.image();
}

std::shared_ptr<Texture> RenderSystem::textureToReadable(Texture& texture) {
  auto pixels = readPixels(texture);
  if (!pixels) {
    log::errorf("textureToReadable: '{}' has no pixels to read", texture.name());
    return nullptr;
  }
  auto copy = Texture::fromImage(std::move(*pixels), texture.name());
  // fromImage receives only pixels and a name, so the sampling modes must be carried over
  // separately.
  copy->setFilterMode(texture.filterMode());
  copy->setWrapMode(texture.wrapMode());
  return copy;
}

}  // namespace engine::components
