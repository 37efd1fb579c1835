#pragma once
// Textures with readable CPU pixels, and render targets (a colour texture with an optional depth
// buffer). The GPU copy is made or refreshed lazily, on first use after a change.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/gpu.h"
#include "engine/gfx/image.h"

namespace engine {

/// How a texture is sampled between texels.
enum class FilterMode { Point, Bilinear, Trilinear };
/// How texture coordinates outside 0..1 are treated.
enum class WrapMode { Repeat, Clamp, Mirror };

class Texture {
 public:
  /// A readable texture over the picture (rows top first; uv v = 0 is the picture's bottom row).
  static std::shared_ptr<Texture> fromImage(Image image, std::string name = {});
  /// A render target of width x height RGBA8 pixels, with a depth buffer when asked.
  static std::shared_ptr<Texture> createRenderTarget(int width, int height, bool depth = true,
                                                     std::string name = {});
  /// A readable copy with the same name, pixels and sampling (a render target copies its last read-back).
  std::shared_ptr<Texture> copy() const;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  /// Resource path it was loaded from ("Textures/Name"), empty when made in code.
  const std::string& resourcePath() const { return resourcePath_; }
  void setResourcePath(std::string path) { resourcePath_ = std::move(path); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool isRenderTarget() const { return renderTarget_; }
  bool hasDepth() const { return depth_; }

  /// CPU pixels (top row first). Empty for a render target until readBack().
  const Image& image() const { return image_; }
  /// Pixels to edit in place (top row first); call apply() afterwards.
  Image& mutableImage() { return image_; }
  /// Replaces the pixels (and size); uploaded at next use.
  void setPixels(Image image);
  /// Pixel at (x, y), y counted from the bottom as in uv space; zeros outside.
  std::array<uint8_t, 4> getPixel(int x, int y) const;
  /// Sets one pixel (y from the bottom); call apply() after a batch of changes.
  void setPixel(int x, int y, std::array<uint8_t, 4> rgba);
  /// Marks the CPU pixels for upload at next use.
  void apply() { dirty_ = true; }

  FilterMode filterMode() const { return filter_; }
  void setFilterMode(FilterMode mode) { filter_ = mode; paramsDirty_ = true; }
  WrapMode wrapMode() const { return wrap_; }
  void setWrapMode(WrapMode mode) { wrap_ = mode; paramsDirty_ = true; }

  /// GL texture name, uploading or creating it first when needed (needs a current context).
  GLuint glTexture();
  /// GL framebuffer of a render target (0 for a plain texture).
  GLuint glFramebuffer();
  /// Copies a render target's pixels back into image() (needs a current context).
  bool readBack();
  /// Number of times the GPU storage was (re)allocated; for tests.
  int gpuAllocations() const { return allocations_; }

 private:
  Texture() = default;
  void releaseGpu();
  void applyParams();
  std::string name_;
  std::string resourcePath_;
  Image image_;
  int width_ = 0;
  int height_ = 0;
  bool renderTarget_ = false;
  bool depth_ = false;
  bool framebufferIncomplete_ = false;  // the driver refused it: never drawn into
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Repeat;
  bool dirty_ = true;
  bool paramsDirty_ = true;
  GLuint tex_ = 0;
  GLuint fbo_ = 0;
  GLuint depthRb_ = 0;
  int gpuWidth_ = 0;
  int gpuHeight_ = 0;
  int allocations_ = 0;
  uint64_t generation_ = 0;
};

/// Textures loaded by resource path without extension ("Textures/Name" finds Name.png, Name.jpg
/// or Name.jpeg under the root), each loaded once.
class TextureCache {
 public:
  explicit TextureCache(std::filesystem::path root = {}) : root_(std::move(root)) {}
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  /// The texture, or nullptr (with a log line) when no file exists or it does not decode.
  std::shared_ptr<Texture> load(const std::string& resourcePath);
  /// Adds a texture made in code under a path.
  void add(const std::string& resourcePath, std::shared_ptr<Texture> texture);
  void clear() { cache_.clear(); }

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> cache_;
};

/// Temporary render targets reused by size; a released target not asked for again within a few
/// frames is freed.
class RenderTargetPool {
 public:
  /// A free target of this size (made when none is free).
  std::shared_ptr<Texture> getTemporary(int width, int height, bool depth = true);
  /// Gives a target back to the pool.
  void releaseTemporary(const std::shared_ptr<Texture>& target);
  /// Ages free targets; frees those unused for framesToKeep frames.
  void endFrame(int framesToKeep = 3);
  /// Targets held by the pool (free and in use).
  size_t size() const { return entries_.size(); }
  size_t freeCount() const;
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::shared_ptr<Texture> target;
    bool inUse = false;
    int idleFrames = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
