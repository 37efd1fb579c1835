#pragma once
// Draws a frame for a camera from plain draw items. Items are filtered by the camera's culling
// mask, each material of an item is drawn in turn (later ones over earlier ones), opaque queues
// first; opaque items that share a mesh and a material are drawn as one instanced call;
// transparent queues draw back to front by the item's origin, then in submission order.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/gfx/camera.h"
#include "engine/gfx/frame_buffer.h"
#include "engine/gfx/image.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/surface_patch.h"
#include "engine/gfx/texture.h"

namespace engine {

/// One object to draw: a mesh with its materials, placed by a model matrix, on a layer.
struct DrawItem {
  Mesh* mesh = nullptr;
  std::span<const std::shared_ptr<Material>> materials;  ///< drawn in order, each over the last
  glm::mat4 model{1.0f};                                 ///< local to world
  int layer = 0;                                         ///< 0..31, tested against cullingMask
};

/// Frame-wide settings.
struct RendererSettings {
  ColorRGBA ambientColor{0.25f, 0.25f, 0.25f, 1};  ///< added light, linear 0..1
  bool instancing = true;                          ///< batch opaque items per mesh and material
  /// Most drawn points per grid step of grid meshes whose shader can draw a smooth surface (1:
  /// the mesh's own triangles); fewer where a grid step already covers few pixels.
  int surfaceRefinement = 1;
  /// Pixels a drawn step of a smooth surface aims for.
  float surfaceStepPixels = 7;
  /// Samples per pixel of pictures drawn into render targets by a camera that clears them (the
  /// screen's buffer is the render system's).
  int targetSamples = 1;
};

/// Counts of the last render call.
struct RenderStats {
  int drawCalls = 0;
  int instancedBatches = 0;
  int objects = 0;
  int triangles = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Checks the context and makes the default textures; false (logged) when something is missing.
  bool init();
  /// Frees GPU objects; call while the context is still current.
  void shutdown();

  RendererSettings settings;

  /// Size of the default framebuffer in pixels; the platform sets it every frame.
  void setScreenSize(PixelSize size) { screen_ = size; }
  PixelSize screenSize() const { return screen_; }
  /// The framebuffer cameras without a target draw into, and its size (0: the screen itself).
  void setScreenTarget(GLuint framebuffer, PixelSize size) {
    screenTarget_ = framebuffer;
    screenTargetSize_ = size;
  }

  /// Draws the items seen by the camera into its target (or the screen).
  void render(Camera& camera, std::span<const DrawItem> items, std::span<const Light> lights = {});
  /// Draws many copies of one mesh and material in one call (for the instancing path).
  void drawInstanced(Camera& camera, Mesh& mesh, const Material& material, std::span<const glm::mat4> models,
                     std::span<const Light> lights = {}, bool clear = false);
  /// Reads back a render target (or the screen when nullptr) as an image with the top row first.
  std::optional<Image> readPixels(Texture* target = nullptr);

  ShaderLibrary& shaders() { return shaders_; }
  RenderTargetPool& renderTargets() { return pool_; }
  const RenderStats& stats() const { return stats_; }

 private:
  struct Entry {
    int queue;
    int materialIndex;
    int itemIndex;
    float depth;  ///< distance of the item's origin along the view direction
    ShaderProgram* program;
    const Material* material;
    Mesh* mesh;
    const glm::mat4* model;
    SurfacePatch* patch;  ///< the smooth surface drawn instead of the mesh's triangles, or null
  };
  void beginCamera(Camera& camera, bool clear);
  void endCamera();
  void setFrameUniforms(ShaderProgram& p, std::span<const Light> lights, uint32_t layerBit);
  void bindMaterial(ShaderProgram& p, const Material& m);
  void applyState(const ShaderSource& src);
  void drawBatch(ShaderProgram& p, Mesh& mesh, SurfacePatch* patch, std::span<const glm::mat4> models);
  GLsizei bindGeometry(ShaderProgram& p, Mesh& mesh, SurfacePatch* patch);
  int refinementFor(const Camera& camera, const Mesh& mesh, const glm::mat4& model) const;
  Texture* defaultTexture(const std::string& kind);

  ShaderLibrary shaders_;
  RenderTargetPool pool_;
  RenderStats stats_;
  PixelSize screen_{1080, 1920};
  GLuint screenTarget_ = 0;
  PixelSize screenTargetSize_{};
  FrameBuffer targetSamples_;         ///< multisampled picture of the render target being drawn
  GLuint resolveTarget_ = 0;          ///< where targetSamples_ goes when the camera is done
  PixelSize resolveSize_{};
  std::vector<Entry> entries_;
  std::unordered_map<const Material*, ShaderProgram*> programCache_;
  std::unordered_map<const Material*, ShaderProgram*> patchProgramCache_;
  std::vector<glm::mat4> instanceData_;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  uint64_t generation_ = 0;
  std::shared_ptr<Texture> white_, black_, grey_, bump_;
  glm::mat4 viewProj_{1.0f};
  Vec3 viewDir_{};
  Vec3 cameraPos_{};
  const ShaderProgram* boundProgram_ = nullptr;
  const Material* boundMaterial_ = nullptr;
};

}  // namespace engine
