#pragma once
// The canvas renderer: turns the laid-out elements of the canvases into batched quads and draws
// them with one shader (textures, glyph coverage, and rounded rectangles with outline and soft
// shadow from a signed distance). A batch breaks only where the texture or the clip changes:
// plain shapes and glyphs share the glyph atlas, so a panel of text and shapes is one draw call.
#include <cstdint>
#include <vector>

#include "common/math.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace engine::ui {

class Image;
class Text;
class InputField;

/// One vertex of the UI batch.
struct UiVertex {
  float x, y;          // screen pixels
  float u, v;          // texture coordinates
  uint8_t color[4];    // RGBA
  float lx, ly;        // pixels from the shape's centre (shape space, unrotated)
  float hw, hh;        // shape half size, pixels
  float radius;        // corner radius, pixels (0: sharp)
  float outline;       // outline width, pixels
  uint8_t outlineColor[4];
  float alphaTexture;  // 1: the texture is coverage (red channel)
  float blur;          // > 0: a soft shadow of that many pixels
};

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Draws the scene's canvases into the current framebuffer.
  DrawStats draw(Scene& scene, PixelSize screen);
  /// Frees GL objects (needs the context that made them, or none alive).
  void release();

 private:
  struct Batch {
    GLuint texture = 0;
    bool scissor = false;
    Rect clip;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  bool ensureGpu();
  void uploadAtlas();
  GLuint atlasTexture(int page);
  void visit(GameObject& o, float canvasScale);
  void drawImage(Image& img, RectTransform& rt);
  void drawText(Text& txt, RectTransform& rt);
  void drawCaret(InputField& field);
  void quad(GLuint texture, const RectTransform& rt, const UiVertex corners[4]);
  void emit(GLuint texture, bool scissor, const Rect& clip, const UiVertex* v4);
  void flush();

  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Batch> batches_;
  DrawStats stats_;
  PixelSize screen_;
  float canvasScale_ = 1;

  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLint screenLoc_ = -1, texLoc_ = -1;
  uint64_t generation_ = 0;
  std::vector<GLuint> pages_;         // atlas page textures
  std::vector<bool> pageFresh_;       // page texture made but not filled yet
  size_t vboBytes_ = 0, iboBytes_ = 0;
};

}  // namespace engine::ui
