#pragma once
// Draws the active scene each frame: every active camera in depth order (into its target texture
// or the screen) with the mesh renderers its culling mask shows, lit by the scene's lights;
// renderers that share a mesh and a material are drawn as one instanced call. After the cameras
// the overlay hook runs (the user interface draws there), on the screen. A window may keep each
// frame's picture and draw only the damaged part of the next one over it.
//
// Also the render utilities the game builds on: one camera into a texture of a given size, and a
// texture read back into CPU pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/gfx/renderer.h"

namespace engine {
class Scene;
}

namespace engine::components {

class Camera;

/// Counts of the last frame, over every camera.
struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;
  int instancedBatches = 0;
  int objects = 0;
  int triangles = 0;
};

/// How finely the screen's picture is drawn.
struct FrameQuality {
  int msaaSamples = 1;      ///< samples per pixel of the cameras' picture (1: none)
  float renderScale = 1;    ///< the picture's size over the screen's (single-sampled only), 0.25..1
};

class RenderSystem {
 public:
  RenderSystem();
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// The render system the program runs (the latest one made), or null.
  static RenderSystem* current();

  /// Prepares the renderer on the current context; false (logged) when something is missing.
  bool init();
  /// Frees GPU objects; call while the context is still current.
  void shutdown();

  /// Draws one frame of the scene onto a screen of this size, then the overlay. With
  /// `onlyDamage`, only the part of the screen marked by addDamage since the last frame is drawn
  /// again, over the picture kept from the frame before, where one is kept and still fits (no
  /// camera draws a texture); otherwise the whole screen is drawn.
  void render(Scene& scene, PixelSize screen, bool onlyDamage = false);
  /// Marks part of the screen as changed for the next frame.
  void addDamage(PixelRect rect);
  bool hasDamage() const { return damage_.has_value(); }
  /// Keeps each frame's picture (drawn into a buffer, then copied to the screen) so that a
  /// frame may draw only its damaged part; off by default.
  void setKeepsPicture(bool keep) { keepsPicture_ = keep; }
  /// The hook that draws the user interface over the cameras' pictures (empty: none).
  void setOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }

  /// Draws one camera into target (its own target, else the screen, when null), with its mask
  /// or with cullingMask when given; false when nothing could be drawn.
  bool renderCamera(Camera& camera, Texture* target = nullptr, std::optional<uint32_t> cullingMask = {});
  /// Draws one camera into a temporary target of width x height and copies the picture into
  /// `into` (made when null; refused with an error when its size differs). Gives the readable
  /// texture, or null.
  std::shared_ptr<Texture> renderToTexture(Camera& camera, int width, int height,
                                           std::optional<uint32_t> cullingMask = {},
                                           std::shared_ptr<Texture> into = nullptr);
  /// A texture's pixels on the CPU, top row first (a render target is read back from the GPU).
  std::optional<Image> readPixels(Texture& texture);
  /// A new readable texture with the same size, name and pixels.
  std::shared_ptr<Texture> textureToReadable(Texture& texture);
  /// The screen's pixels drawn so far this frame, top row first.
  std::optional<Image> readScreen() { return renderer_.readPixels(nullptr); }

  Renderer& renderer() { return renderer_; }
  /// Quality of the screen's picture from the next frame on (the interface is drawn at the screen's size).
  void setFrameQuality(FrameQuality quality) { quality_ = quality; }
  const FrameQuality& frameQuality() const { return quality_; }
  const FrameStats& stats() const { return stats_; }

 private:
  void collect(Scene& scene);
  void addStats();
  /// Points the renderer's screen cameras at the frame buffer the quality asks for (else at
  /// `finalTarget`); true when that is the offscreen buffer.
  bool beginScreenBuffer(PixelSize screen, GLuint finalTarget);
  /// The part of the screen this frame draws, when it may draw only the damage.
  std::optional<PixelRect> redrawClip(const std::vector<Camera*>& cameras, bool onlyDamage,
                                      std::optional<PixelRect> damage, PixelSize screen) const;
  PixelRect inCameraPicture(PixelRect clip, PixelSize screen) const;

  // What the kept picture was drawn with (a made buffer's version is never 0); a partial frame
  // needs the same.
  struct Kept {
    uint64_t picture = 0, cameraPicture = 0;
    PixelSize screen;
    bool operator==(const Kept&) const = default;
  };

  Renderer renderer_;
  std::function<void()> overlay_;
  std::vector<DrawItem> items_;
  std::vector<engine::Light> lights_;
  FrameStats stats_;
  FrameQuality quality_;
  FrameBuffer screenBuffer_;
  FrameBuffer picture_;  // the last frame's picture, when kept
  bool keepsPicture_ = false;
  Kept kept_;  // empty while no picture is kept
  std::optional<PixelRect> damage_;
  bool ready_ = false;
};

}  // namespace engine::components
