/*
 * Cuts a picture to a target's aspect ratio, scales textures by drawing them as one quad into a
 * render target, and turns pictures a quarter turn on the CPU. Scaling goes through _gpu_scale,
 * which leaves its target bound; the caller then reads the pixels back, puts them in a readable
 * texture and binds framebuffer 0. The program and quad buffer are shared by these draws and
 * rebuilt when the context generation changes, so a context must be current before scaling.
 * CropBlock and rotateImageCW are plain CPU work and need none.
 */
#include "engine/gfx/texture_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/shader.h"

namespace engine {

namespace {

// A quad in pixel space; uProj holds the projection's left, right, bottom and top.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec4 uProj;
out vec2 vUv;
void main() {
  vec2 ndc = vec2(2.0 * (aPos.x - uProj.x) / (uProj.y - uProj.x) - 1.0,
                  2.0 * (aPos.y - uProj.z) / (uProj.w - uProj.z) - 1.0);
  vUv = aUv;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); }
)";

// One program and quad buffer per context.
struct QuadProgram {
  uint64_t generation = 0;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint projLoc = -1, texLoc = -1;

  // Object names belong to the context that made them, so a new generation builds new ones instead
  // of reusing the old. Generation 0 means there is no context. After a failed compile program
  // stays 0, so the next call tries again.
  bool ensure() {
    const uint64_t gen = gpu::contextGeneration();
    if (gen == 0) return false;
    if (gen == generation && program) return true;
    generation = gen;
    std::string error;
    program = compileProgram("TextureScaler", kVertex, kFragment, "", error);
    if (!program) {
      log::error(error);
      return false;
    }
    projLoc = glGetUniformLocation(program, "uProj");
    texLoc = glGetUniformLocation(program, "uTex");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Room for four vertices of four floats each: position in the first two, uv in the last two,
    // hence the 16-byte stride and the uv offset of 8. The data is filled in before each draw.
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 16, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, reinterpret_cast<void*>(sizeof(float) * 2));
    glBindVertexArray(0);
    return true;
  }
};

QuadProgram& quadProgram() {
  static QuadProgram q;
  return q;
}

// Round half to even in single precision, then clamp.
int nearestEven(float v, int lo, int hi) { return std::clamp(static_cast<int>(std::nearbyint(v)), lo, hi); }

}  // namespace

// Compares the aspect ratios to decide which side stays whole. For a 1920x1080 picture and a
// square target, a is 1 and the picture is wider, so the height stays 1080, the width becomes 1080
// and x is 420. A non-positive size gives an empty block.
PixelBlock TextureScaler::CropBlock(int W, int H, int width, int height) {
  PixelBlock b;
  if (W <= 0 || H <= 0 || width <= 0 || height <= 0) return b;
  const float a = static_cast<float>(width) / static_cast<float>(height);
  if (static_cast<float>(W) / static_cast<float>(H) < a) {
    b.width = W;
    // The lower limit of 1 matters for extreme ratios: a 10x10 picture cut for 1000x1 gives 10 /
    // 1000, which rounds to 0 and is raised to one row.
    b.height = nearestEven(static_cast<float>(W) / a, 1, H);
  } else {
    b.height = H;
    b.width = nearestEven(a * static_cast<float>(H), 1, W);
  }
  // Integer division drops the half of an odd remainder, so the spare column is left on the right
  // and the spare row at the top.
  b.x = (W - b.width) / 2;
  b.y = (H - b.height) / 2;
  return b;
}

std::shared_ptr<Texture> TextureScaler::CropAndScale(const Texture& tx, int width, int height) {
  const Image& src = tx.image();
  if (src.empty() || width <= 0 || height <= 0) {
    log::warningf("CropAndScale: nothing to fit ({}x{} to {}x{})", src.width, src.height, width, height);
    return nullptr;
  }
  // With a 100x201 picture and a square target the block is 100x100 with y = 50, so copying starts
  // at row 201 - 50 - 100 = 51 from the top.
  const PixelBlock b = CropBlock(src.width, src.height, width, height);
  // The block's lower-left corner counts rows from the bottom; the image's rows run from the top.
  const int top = src.height - b.y - b.height;
  Image block;
  block.width = b.width;
  block.height = b.height;
  block.pixels.resize(static_cast<size_t>(b.width) * b.height * 4);
  for (int y = 0; y < b.height; ++y)
    std::copy_n(src.at(b.x, top + y), static_cast<size_t>(b.width) * 4, block.at(0, y));
  std::shared_ptr<Texture> out = Texture::fromImage(std::move(block), tx.name());
  // Scaling in place works on the cropped copy, so tx keeps its pixels and sampling.
  if (!scale(*out, width, height, false, false, FilterMode::Trilinear)) return nullptr;
  return out;
}

// Changes src as well as drawing it: the filter mode is left at mode, and a caller that wants the
// old one must restore it, as scaled does. Blending, depth test, culling and scissoring are still
// off on return.
std::shared_ptr<Texture> TextureScaler::_gpu_scale(Texture& src, int width, int height, bool flipX, bool flipY,
                                                   FilterMode mode) {
  QuadProgram& q = quadProgram();
  if (width <= 0 || height <= 0 || src.width() <= 0 || src.height() <= 0) return nullptr;
  if (!q.ensure()) {
    log::warning("TextureScaler: no GL context to scale on");
    return nullptr;
  }
  src.setFilterMode(mode);
  src.apply();
  const GLuint srcTex = src.glTexture();
  std::shared_ptr<Texture> target = Texture::createRenderTarget(width, height, true, "TextureScaler");
  const GLuint fbo = target->glFramebuffer();
  // A zero name means the upload or the framebuffer failed; src already has the new filter mode by
  // then.
  if (!srcTex || !fbo) return nullptr;

  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float rs = static_cast<float>(src.width()) / static_cast<float>(src.height());
  const float rd = w / h;
  float dx = 0, dy = 0;
  if (rs > rd)
    dx = (rs - rd) * 0.5f * w;
  else
    dy = (1 / rs - 1 / rd) * 0.5f * h;
  // Pixel projection, y down: the rectangle's top row is the picture's top row (v = 1).
  const float left = flipX ? w : 0, right = flipX ? 0 : w;
  // Flipping swaps the two ends of the projection and leaves the quad alone. With w = 100, x = 0
  // maps to -1 normally, but to 1 when left is 100 and right is 0.
  const float bottom = flipY ? 0 : h, top = flipY ? h : 0;
  const float x0 = -dx, x1 = w + dx, y0 = -dy, y1 = h + dy;
  // A triangle strip of x, y, u, v per corner, starting with the top row at v = 1. Parts of the
  // quad beyond the target are clipped; with equal aspect ratios dx and dy are 0 and it fills the
  // target exactly.
  const float quad[16] = {x0, y0, 0, 1, x1, y0, 1, 1, x0, y1, 0, 0, x1, y1, 1, 0};

  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  // A single flip reverses the winding of the triangles, so culling left on by the caller could
  // drop the quad.
  glDisable(GL_CULL_FACE);
  // The scissor box would limit glClear as well as the draw.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(q.program);
  glUniform4f(q.projLoc, left, right, bottom, top);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, srcTex);
  glUniform1i(q.texLoc, 0);
  glBindVertexArray(q.vao);
  glBindBuffer(GL_ARRAY_BUFFER, q.vbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glUseProgram(0);
  // The target stays bound for reading back; the caller's viewport comes back.
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return target;
}

// Draws into a separate target, so tex is not read and written at once, and replaces its pixels
// and size after a successful read-back. On failure the pixels stay as they were.
bool TextureScaler::scale(Texture& tex, int width, int height, bool flipX, bool flipY, FilterMode mode) {
  std::shared_ptr<Texture> target = _gpu_scale(tex, width, height, flipX, flipY, mode);
  if (!target || !target->readBack()) return false;
  Image img = target->image();
  tex.setPixels(std::move(img));
  tex.setFilterMode(mode);
  tex.apply();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

std::shared_ptr<Texture> TextureScaler::scaled(Texture& src, int width, int height, bool flipX, bool flipY,
                                               FilterMode mode) {
  const FilterMode before = src.filterMode();
  std::shared_ptr<Texture> target = _gpu_scale(src, width, height, flipX, flipY, mode);
  // Restored before the failure check, so src gets its own filter mode back on both paths.
  src.setFilterMode(before);
  if (!target || !target->readBack()) return nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::shared_ptr<Texture> out = Texture::fromImage(target->image(), src.name());
  out->setFilterMode(FilterMode::Trilinear);  // with mip levels
  return out;
}

// Source rows become columns, filled from the right. In a 3x2 picture the top-left pixel (0, 0)
// goes to (1, 0), the top right, and (2, 0) goes to (1, 2), the bottom right.
Image rotateImageCW(const Image& image) {
  Image out;
  out.width = image.height;
  out.height = image.width;
  out.pixels.resize(image.pixels.size());
  const int H = image.height;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) std::copy_n(image.at(x, y), 4, out.at(H - 1 - y, x));
  return out;
}

std::shared_ptr<Texture> TextureScaler::rotateCW(const Texture& tex) {
  std::shared_ptr<Texture> out = Texture::fromImage(rotateImageCW(tex.image()), tex.name());
  // Trilinear is lowered to bilinear; the other modes carry over unchanged.
  out->setFilterMode(tex.filterMode() == FilterMode::Trilinear ? FilterMode::Bilinear : tex.filterMode());
  out->setWrapMode(tex.wrapMode());
  return out;
}

}  // namespace engine
