/*
 * Keeps pictures on the CPU with the top row first and creates or updates their GL objects when
 * glTexture() or glFramebuffer() is called. Changes in between only set flags, so textures can be
 * made without a context, and a new context generation makes the next call rebuild them. Render
 * targets go the other way: the GPU fills them and readBack() copies the result into the CPU
 * image. TextureCache shares loaded textures by resource path, and RenderTargetPool recycles
 * targets of equal size and depth across frames.
 */
#include "engine/gfx/texture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/gfx/gpu.h"

namespace engine {

std::shared_ptr<Texture> Texture::fromImage(Image image, std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->setPixels(std::move(image));
  return t;
}

// Sizes below 1 are raised to 1. No GL storage is made until glTexture() or glFramebuffer() runs.
std::shared_ptr<Texture> Texture::createRenderTarget(int width, int height, bool depth, std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->renderTarget_ = true;
  t->depth_ = depth;
  t->width_ = std::max(width, 1);
  t->height_ = std::max(height, 1);
  t->wrap_ = WrapMode::Clamp;
  return t;
}

// Copies the CPU image, not the GL contents, so for a render target call readBack() first to get
// its current picture. The result is built as an ordinary image texture and gets GL objects of its
// own.
std::shared_ptr<Texture> Texture::copy() const {
  auto t = fromImage(image_, name_);
  t->resourcePath_ = resourcePath_;
  t->filter_ = filter_;
  t->wrap_ = renderTarget_ ? WrapMode::Clamp : wrap_;
  return t;
}

Texture::~Texture() { releaseGpu(); }

// Deletes the GL objects only if their context generation is still live, and forgets the handles
// either way. The framebuffer goes before the attachments it refers to.
void Texture::releaseGpu() {
  if (generation_ != 0 && generation_ == gpu::contextGeneration()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (tex_) glDeleteTextures(1, &tex_);
  }
  fbo_ = depthRb_ = tex_ = 0;
  generation_ = 0;
}

void Texture::setPixels(Image image) {
  // Four bytes per pixel are required: 2x2 needs 16. Negative sizes are tested first because they
  // would turn into huge values as size_t. On a mismatch an empty image is stored instead of the
  // given one.
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    log::warningf("Texture {}: {}x{} pixels need {} bytes, got {}; texture left empty", name_, image.width,
                  image.height, static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0) * 4,
                  image.pixels.size());
    image = Image{};
  }
  image_ = std::move(image);
  width_ = image_.width;
  height_ = image_.height;
  dirty_ = true;
}

// y counts from the bottom while the image stores its top row first: at height 4, y = 0 reads row
// 3. Reads the CPU copy; points outside give transparent black.
std::array<uint8_t, 4> Texture::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return {0, 0, 0, 0};
  const uint8_t* p = image_.at(x, image_.height - 1 - y);
  return {p[0], p[1], p[2], p[3]};
}

// Writes the CPU copy with the same bottom-up y as getPixel() and leaves dirty_ as it is; points
// outside are ignored.
void Texture::setPixel(int x, int y, std::array<uint8_t, 4> rgba) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
  uint8_t* p = image_.at(x, image_.height - 1 - y);
  std::copy(rgba.begin(), rgba.end(), p);
}

// Acts on the texture bound to GL_TEXTURE_2D, so glTexture() binds first. Trilinear falls back to
// plain linear on render targets, which get no mip levels here.
void Texture::applyParams() {
  const bool mips = filter_ == FilterMode::Trilinear && !renderTarget_;
  GLint minF = filter_ == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  GLint magF = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint wrap = wrap_ == WrapMode::Repeat ? GL_REPEAT : wrap_ == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  paramsDirty_ = false;
}

// Returns 0 without a context; otherwise brings the GL texture up to date and leaves it bound on
// the active unit.
GLuint Texture::glTexture() {
  const uint64_t gen = gpu::contextGeneration();
  if (gen == 0) return 0;
  if (generation_ != gen) {
    // Made under an earlier context (or never): start over.
    fbo_ = depthRb_ = tex_ = 0;
    generation_ = gen;
    dirty_ = paramsDirty_ = true;
    // Size 0 makes the next upload of a non-empty picture allocate storage rather than update a
    // texture that has none yet.
    gpuWidth_ = gpuHeight_ = 0;
  }
  if (!tex_) glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  if (renderTarget_) {
    // Storage is allocated without contents, so a new target has to be cleared or fully drawn
    // before it is read.
    if (gpuWidth_ != width_ || gpuHeight_ != height_) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      gpuWidth_ = width_;
      gpuHeight_ = height_;
      ++allocations_;
    }
    dirty_ = false;
  } else if (dirty_) {
    if (image_.pixels.size() != static_cast<size_t>(width_) * height_ * 4) image_ = Image::filled(width_, height_, 0, 0, 0, 0);
    // GL's first row is v = 0, the picture's bottom row.
    Image flipped = image_;
    flipped.flipVertically();
    // Pixel store settings are global GL state that other uploads also change, so the alignment is
    // set before each upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An unchanged size reuses the storage through glTexSubImage2D; allocations_ counts just the
    // real allocations.
    if (gpuWidth_ != width_ || gpuHeight_ != height_) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.pixels.empty() ? nullptr : flipped.pixels.data());
      gpuWidth_ = width_;
      gpuHeight_ = height_;
      ++allocations_;
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.pixels.data());
    }
    // The upload replaces level 0 only, so the smaller levels are made again from it.
    if (filter_ == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
    dirty_ = false;
  }
  if (paramsDirty_) {
    // Covers a switch to trilinear without new pixels: a mip-mapped filter on a texture without
    // its mip levels would leave it incomplete.
    if (filter_ == FilterMode::Trilinear && !renderTarget_) glGenerateMipmap(GL_TEXTURE_2D);
    applyParams();
  }
  return tex_;
}

// Returns 0 for ordinary textures or without a context. The framebuffer is bound here only when it
// is first created, so callers bind it themselves, as readBack() does.
GLuint Texture::glFramebuffer() {
  if (!renderTarget_) return 0;
  GLuint tex = glTexture();
  if (!tex) return 0;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (depth_) {
      glGenRenderbuffers(1, &depthRb_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    // An incomplete framebuffer is logged, but its handle is still returned.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
      log::errorf("Render target {} ({}x{}) is incomplete (status 0x{:x})", name_, width_, height_, status);
  }
  return fbo_;
}

// Waits for the GPU to finish drawing the target and leaves its framebuffer bound. dirty_ is not
// set, as the texture already holds these pixels.
bool Texture::readBack() {
  GLuint fbo = glFramebuffer();
  if (!fbo) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  Image img;
  img.width = width_;
  img.height = height_;
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  img.flipVertically();
  image_ = std::move(img);
  return true;
}

// Takes a path without extension and tries .png before the JPEG endings. The cache keeps a
// reference, so a loaded texture stays alive while its entry does.
std::shared_ptr<Texture> TextureCache::load(const std::string& resourcePath) {
  auto it = cache_.find(resourcePath);
  if (it != cache_.end()) return it->second;
  for (const char* ext : {".png", ".jpg", ".jpeg"}) {
    std::filesystem::path file = root_ / (resourcePath + ext);
    std::error_code ec;
    // The error_code overload keeps a failed file query from throwing; it just counts as not
    // found.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    auto image = loadImageFile(file);
    // A file that exists but cannot be decoded ends the search without trying the next extension.
    // Nothing is cached, so a later call reads it again.
    if (!image) return nullptr;
    // The name is the part after the last slash: "sprites/star" is named "star".
    const auto slash = resourcePath.find_last_of('/');
    auto tex = Texture::fromImage(std::move(*image),
                                  slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1));
    tex->setResourcePath(resourcePath);
    tex->setFilterMode(FilterMode::Trilinear);  // mip-mapped: smooth when drawn small (glitter, sprites)
    cache_[resourcePath] = tex;
    return tex;
  }
  log::warningf("Texture not found: {} (no .png or .jpg under {})", resourcePath, root_.string());
  return nullptr;
}

// Replaces an entry of the same path. A null texture is stored too, and load() then returns null
// without looking on disk.
void TextureCache::add(const std::string& resourcePath, std::shared_ptr<Texture> texture) {
  if (texture) texture->setResourcePath(resourcePath);
  cache_[resourcePath] = std::move(texture);
}

// Needs an exact match of size and depth. A reused target still holds its last user's picture and
// settings, so clear it before relying on its contents.
std::shared_ptr<Texture> RenderTargetPool::getTemporary(int width, int height, bool depth) {
  for (auto& e : entries_) {
    if (!e.inUse && e.target->width() == width && e.target->height() == height && e.target->hasDepth() == depth) {
      e.inUse = true;
      e.idleFrames = 0;
      return e.target;
    }
  }
  entries_.push_back({Texture::createRenderTarget(width, height, depth, "TempBuffer"), true, 0});
  return entries_.back().target;
}

// Matched by identity, not by size. The target can be handed out again at once, even within the
// same frame, so the caller must be done with it.
void RenderTargetPool::releaseTemporary(const std::shared_ptr<Texture>& target) {
  for (auto& e : entries_) {
    if (e.target == target) {
      e.inUse = false;
      e.idleFrames = 0;
      return;
    }
  }
  log::warning("RenderTargetPool: released a target that the pool does not hold");
}

// Call once per frame. With framesToKeep = 2 a free target survives two calls and is dropped at
// the third, when its count of 3 exceeds 2; targets in use do not age. Dropping gives up the
// pool's reference, and the GL objects go with the last holder.
void RenderTargetPool::endFrame(int framesToKeep) {
  for (auto& e : entries_)
    if (!e.inUse) ++e.idleFrames;
  std::erase_if(entries_, [&](const Entry& e) { return !e.inUse && e.idleFrames > framesToKeep; });
}

size_t RenderTargetPool::freeCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.inUse; }));
}

}  // namespace engine
