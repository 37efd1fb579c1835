/*
 * Turns the scene's active canvases into textured quads and draws them with a single shader.
 * draw() lays out each canvas and walks its objects, parents before children, while images, glyphs
 * and carets are appended to shared vertex and index lists. emit() joins neighbouring quads with
 * equal texture and clip into batches, and flush() uploads everything once and issues the calls.
 * Depth testing is off, so the order of emission decides what covers what. GPU objects belong to
 * one context generation and are rebuilt when it changes.
 */
#include "engine/ui/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/text/atlas.h"
#include "engine/text/font.h"
#include "engine/text/layout.h"
#include "engine/text/utf8.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"

namespace engine::ui {

namespace {

// Positions arrive in screen pixels with y up, so the division by uScreen reaches clip space
// without a flip. aShape carries half size, corner radius and outline width in pixels, and aMode
// the alpha-texture flag and blur. Having these per vertex instead of in uniforms lets differently
// styled quads share a draw call.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aOutlineColor;
layout(location = 6) in vec2 aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec4 vOutlineColor;
out vec2 vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vOutlineColor = aOutlineColor;
  vMode = aMode;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rounded rectangles by signed distance: d < 0 inside. Coverage over one pixel gives smooth edges
// at any size; the shadow fades over `blur` pixels either side of the edge.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec4 vOutlineColor;
in vec2 vMode;
uniform sampler2D uTex;
out vec4 fragColor;
float roundedBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 t = texture(uTex, vUv);
  vec4 c = vMode.x > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
  if (vMode.y > 0.0) {
    float d = roundedBox(vLocal, vShape.xy, vShape.z);
    c = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-vMode.y, vMode.y, d)));
  } else if (vShape.z > 0.0 || vShape.w > 0.0) {
    float d = roundedBox(vLocal, vShape.xy, vShape.z);
    float cover = clamp(0.5 - d, 0.0, 1.0);
    if (vShape.w > 0.0) {
      float inner = clamp(0.5 - (d + vShape.w), 0.0, 1.0);
      c = mix(vOutlineColor, c, inner);
    }
    c.a *= cover;
  }
  fragColor = c;
}
)";

// Clamping comes first because a value above 1 would wrap in a byte; 0.5 becomes 127.5 and rounds
// to 128.
void toBytes(ColorRGBA c, uint8_t out[4]) {
  auto b = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  out[0] = b(c.r), out[1] = b(c.g), out[2] = b(c.b), out[3] = b(c.a);
}

ColorRGBA mul(ColorRGBA a, ColorRGBA b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Length of one column of an affine map, which is the pixels per unit along that axis whatever the
// rotation: (3, 4) gives 5.
float axisScale(float x, float y) { return std::sqrt(x * x + y * y); }

/// A quad's shape description shared by its four corners.
struct Shape {
  // The fragment shader measures distance from this point, so a shadow moves it along with its
  // offset.
  Vec2 center;     // reference units, element space
  Vec2 halfPx;     // pixels
  // With radius, outline and blur all zero the shader skips the distance test, so a default Shape
  // is a plain textured quad.
  float radiusPx = 0;
  float outlinePx = 0;
  ColorRGBA outlineColor{0, 0, 0, 0};
  // Above zero this selects the shader's shadow branch, which ignores both the texture and the
  // outline.
  float blurPx = 0;
};

}  // namespace

UiRenderer::~UiRenderer() { release(); }

// Names are deleted only while the context that created them is still current; in a newer context
// the same numbers could belong to other objects. The fields are reset either way, so a second
// call does nothing and ensureGpu can build again.
void UiRenderer::release() {
  if (generation_ != 0 && gpu::contextGeneration() == generation_) {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (!pages_.empty()) glDeleteTextures(GLsizei(pages_.size()), pages_.data());
  }
  program_ = vao_ = vbo_ = ibo_ = 0;
  pages_.clear();
  pageFresh_.clear();
  vboBytes_ = iboBytes_ = 0;
  generation_ = 0;
}

// Returns false when there is no context or the shader fails to compile, and draw() then draws
// nothing.
bool UiRenderer::ensureGpu() {
  uint64_t gen = gpu::contextGeneration();
  if (gen == 0) return false;
  if (gen != generation_) {
    // A new context: whatever we held belonged to the old one.
    program_ = vao_ = vbo_ = ibo_ = 0;
    pages_.clear();
    pageFresh_.clear();
    vboBytes_ = iboBytes_ = 0;
    generation_ = gen;
  }
  // The program doubles as the "already built" flag. After a failed compile it stays 0, so the
  // next draw tries again.
  if (program_) return true;
  std::string error;
  program_ = compileProgram("UI", kVertex, kFragment, "", error);
  if (!program_) {
    log::error(error);
    return false;
  }
  screenLoc_ = glGetUniformLocation(program_, "uScreen");
  texLoc_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array must be bound first: it records the element buffer binding and, through each
  // attribute pointer, the vertex buffer.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  auto attr = [](GLuint i, GLint n, GLenum type, bool norm, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, type, norm ? GL_TRUE : GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offset));
  };
  // Each attribute reads several neighbouring fields from one offset, so the order inside UiVertex
  // matters: the one starting at hw takes half width, half height, radius and outline as four
  // floats. Colours are normalised bytes, 255 reading as 1.0.
  attr(0, 2, GL_FLOAT, false, offsetof(UiVertex, x));
  attr(1, 2, GL_FLOAT, false, offsetof(UiVertex, u));
  attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color));
  attr(3, 2, GL_FLOAT, false, offsetof(UiVertex, lx));
  attr(4, 4, GL_FLOAT, false, offsetof(UiVertex, hw));
  attr(5, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, outlineColor));
  attr(6, 2, GL_FLOAT, false, offsetof(UiVertex, alphaTexture));
  glBindVertexArray(0);
  return true;
}

// Creates textures for every page up to the requested one, with storage but no pixels; uploadAtlas
// fills them before drawing. An unknown page yields 0, which emit() discards.
GLuint UiRenderer::atlasTexture(int page) {
  text::GlyphAtlas& at = atlas();
  if (page < 0 || page >= at.pageCount()) return 0;
  while (int(pages_.size()) <= page) {
    const text::AtlasPage& p = at.page(int(pages_.size()));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.width, p.height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pages_.push_back(tex);
    pageFresh_.push_back(true);
  }
  return pages_[size_t(page)];
}

// Called from flush() once all quads are gathered, so pages marked dirty while text was being laid
// out are up to date before the first draw call.
void UiRenderer::uploadAtlas() {
  text::GlyphAtlas& at = atlas();
  // Rows are one byte per texel; the default alignment of 4 would skew pages whose width is not a
  // multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < int(pages_.size()) && i < at.pageCount(); ++i) {
    const text::AtlasPage& p = at.page(i);
    // A fresh texture has undefined contents, so it takes the whole page even if the atlas reports
    // only a small change.
    text::AtlasRect r = pageFresh_[size_t(i)] ? text::AtlasRect{0, 0, p.width, p.height} : p.dirtyRect;
    if (!pageFresh_[size_t(i)] && (!p.dirty || r.empty())) continue;
    glBindTexture(GL_TEXTURE_2D, pages_[size_t(i)]);
    // The row length lets GL step through the full page while reading just a part. In a page 512
    // wide, a rectangle at (8, 2) starts at byte 2 * 512 + 8 = 1032.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, p.width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RED, GL_UNSIGNED_BYTE,
                    p.pixels.data() + size_t(r.y) * size_t(p.width) + size_t(r.x));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    pageFresh_[size_t(i)] = false;
    at.clearDirty(i);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Expects the corners in order around the quad, as corners() writes them, since the two triangles
// share the diagonal from 0 to 2. The second quad of a frame has base 4 and indices 4, 5, 6, 4, 6,
// 7.
void UiRenderer::emit(GLuint texture, bool scissor, const Rect& clip, const UiVertex* v4) {
  if (texture == 0) return;
  if (scissor) {
    // Quads wholly outside the clip (scrolled-away entries) are dropped here.
    float x0 = v4[0].x, x1 = v4[0].x, y0 = v4[0].y, y1 = v4[0].y;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, v4[i].x), x1 = std::max(x1, v4[i].x);
      y0 = std::min(y0, v4[i].y), y1 = std::max(y1, v4[i].y);
    }
    // This compares bounds, so a rotated quad near the clip may pass; the scissor then trims its
    // pixels.
    if (x1 <= clip.x || x0 >= clip.xMax() || y1 <= clip.y || y0 >= clip.yMax()) return;
  }
  uint32_t base = uint32_t(vertices_.size());
  vertices_.insert(vertices_.end(), v4, v4 + 4);
  uint32_t first = uint32_t(indices_.size());
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
  ++stats_.quads;
  if (!batches_.empty()) {
    Batch& b = batches_.back();
    // Only the last batch is a candidate, because joining an earlier one would paint this quad
    // beneath those in between.
    if (b.texture == texture && b.scissor == scissor && (!scissor || b.clip == clip)) {
      b.indexCount += 6;
      return;
    }
  }
  batches_.push_back({texture, scissor, clip, first, 6});
}

namespace {

/// Four corners of a rectangle in element units with uvs, mapped to the screen.
void corners(const Affine2& m, Vec2 scale, const Rect& r, float u0, float v0, float u1, float v1, ColorRGBA color,
             bool alphaTexture, const Shape& shape, UiVertex out[4]) {
  Vec2 pts[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) {
    UiVertex& v = out[i];
    Vec2 s = m.apply(pts[i]);
    v.x = s.x, v.y = s.y;
    v.u = uv[i][0], v.v = uv[i][1];
    toBytes(color, v.color);
    // Offsets are scaled to pixels before any rotation, so they match halfPx and the shader's
    // one-pixel edge holds at any angle.
    v.lx = (pts[i].x - shape.center.x) * scale.x;
    v.ly = (pts[i].y - shape.center.y) * scale.y;
    v.hw = shape.halfPx.x, v.hh = shape.halfPx.y;
    v.radius = shape.radiusPx;
    v.outline = shape.outlinePx;
    toBytes(shape.outlineColor, v.outlineColor);
    v.alphaTexture = alphaTexture ? 1.0f : 0.0f;
    v.blur = shape.blurPx;
  }
}

}  // namespace

// Emits the shadow first so it lies beneath, then a flat quad, one textured quad, or up to nine
// pieces for a sliced border.
void UiRenderer::drawImage(Image& img, RectTransform& rt) {
  const Affine2& m = rt.localToScreen();
  Vec2 scale{axisScale(m.a, m.b), axisScale(m.c, m.d)};
  Rect r = rt.rect();
  if (r.empty()) return;
  if (!img.enabled) return;
  ColorRGBA color = img.drawColor();
  if (color.a <= 0 && img.shadowSize <= 0) return;
  text::GlyphAtlas& at = atlas();
  GLuint solid = atlasTexture(0);
  text::AtlasRect sr = at.solidRect();
  const text::AtlasPage& p0 = at.page(0);
  // Samples the middle of the solid block, where linear filtering cannot pull in neighbouring
  // texels. Flat shapes thus use atlas page 0 and can share a batch with glyphs from it.
  float su = (sr.x + sr.width * 0.5f) / float(p0.width), sv = (sr.y + sr.height * 0.5f) / float(p0.height);
  float minScale = std::min(scale.x, scale.y);

  auto texture = img.texture();
  GLuint tex = texture ? texture->glTexture() : 0;
  // Shrinks the rectangle to the texture's proportions and centres it: a square texture in 200 x
  // 100 becomes 100 x 100, shifted by 50. Doing it here makes the rounding and shadow follow the
  // fitted rectangle.
  if (texture && img.preserveAspect && texture->height() > 0 && r.height > 0) {
    float aspect = float(texture->width()) / float(texture->height());
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  // A radius beyond half the shorter side would break the distance formula; 50 on a 100 x 40 image
  // becomes 20, a pill.
  float radius = std::min({img.cornerRadius, r.width * 0.5f, r.height * 0.5f});
  Shape shape;
  shape.center = r.center();
  shape.halfPx = {r.width * 0.5f * scale.x, r.height * 0.5f * scale.y};
  // The smaller axis scale keeps corners circular under uneven scaling and the radius within both
  // half sizes.
  shape.radiusPx = std::max(0.0f, radius * minScale);

  UiVertex v[4];
  bool clip = rt.clipped();
  if (img.shadowSize > 0 && img.shadowColor.a > 0) {
    Shape sh = shape;
    float blur = img.shadowSize * minScale;
    // A blur of 0 would send the quad down the shader's ordinary branch, so half a pixel is the
    // floor.
    sh.blurPx = std::max(blur, 0.5f);
    sh.center = shape.center + img.shadowOffset;
    // The shadow fades out one shadowSize beyond the edge. A size of 10 grows the quad by 15 on
    // each side, leaving room for the whole fade.
    float grow = img.shadowSize * 1.5f;
    Rect sr2{r.x + img.shadowOffset.x - grow, r.y + img.shadowOffset.y - grow, r.width + 2 * grow, r.height + 2 * grow};
    ColorRGBA sc = img.shadowColor;
    sc.a *= color.a > 0 ? std::min(1.0f, img.color.a * img.tint().a) : 0;
    corners(m, scale, sr2, su, sv, su, sv, sc, true, sh, v);
    emit(solid, clip, rt.clipRect(), v);
  }
  if (color.a <= 0) return;
  shape.outlinePx = img.outlineWidth * minScale;
  // The outline takes on the image's final alpha so that both fade together.
  shape.outlineColor = mul(img.outlineColor, {1, 1, 1, color.a});
  if (!tex) {
    corners(m, scale, r, su, sv, su, sv, color, true, shape, v);
    emit(solid, clip, rt.clipRect(), v);
    return;
  }
  Insets b = img.border;
  bool sliced = img.type == ImageType::Sliced && (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0) &&
                texture->width() > 0 && texture->height() > 0;
  if (!sliced) {
    corners(m, scale, r, 0, 0, 1, 1, color, false, shape, v);
    emit(tex, clip, rt.clipRect(), v);
    return;
  }
  // Nine pieces: corners keep their size (borderScale units per texel), edges stretch one way.
  Shape flat;
  float tw = float(texture->width()), th = float(texture->height());
  float bs = img.borderScale;
  float xs[4] = {r.x, r.x + b.left * bs, r.xMax() - b.right * bs, r.xMax()};
  float ys[4] = {r.y, r.y + b.bottom * bs, r.yMax() - b.top * bs, r.yMax()};
  // Borders wider than the rectangle meet halfway instead of crossing. With width 100 and borders
  // of 80 and 60 the inner edges are 80 and 40, and both become 60.
  if (xs[1] > xs[2]) xs[1] = xs[2] = (xs[1] + xs[2]) * 0.5f;
  if (ys[1] > ys[2]) ys[1] = ys[2] = (ys[1] + ys[2]) * 0.5f;
  // Borders are in texels: 16 on each side of a 64-wide texture gives 0, 0.25, 0.75, 1.
  float us[4] = {0, b.left / tw, 1 - b.right / tw, 1};
  float vs[4] = {0, b.bottom / th, 1 - b.top / th, 1};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      Rect piece{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
      if (piece.width <= 0 || piece.height <= 0) continue;
      // The pieces carry a default Shape, so cornerRadius and outlineWidth have no effect on a
      // sliced image.
      corners(m, scale, piece, us[xi], vs[yi], us[xi + 1], vs[yi + 1], color, false, flat, v);
      emit(tex, clip, rt.clipRect(), v);
    }
}

void UiRenderer::drawText(Text& txt, RectTransform& rt) {
  if (!txt.enabled || !fonts() || txt.text.empty()) return;
  Rect r = rt.rect();
  if (r.width <= 0 || r.height <= 0) return;
  ColorRGBA color = txt.drawColor();
  if (color.a <= 0) return;
  // Laid out at the canvas scale (sharp, and the cache survives scale animations); the element's
  // own transform then maps the glyphs.
  float cs = canvasScale_;
  // The rise in the count across the call is what reaches the statistics, so a reused layout adds
  // nothing.
  int before = txt.layoutCount();
  const text::TextLayout& lay = txt.layoutFor(r.width * cs, r.height * cs, cs);
  stats_.textLayouts += txt.layoutCount() - before;
  const Affine2& m = rt.localToScreen();
  Shape flat;
  UiVertex v[4];
  for (const text::GlyphQuad& q : lay.quads) {
    GLuint tex = atlasTexture(q.page);
    // Layout coordinates are pixels running down from the top; this converts them to reference
    // units running up. With scale 2, yMax 50, y0 10 and y1 30, the bottom is 35 and the height
    // 10.
    Rect g{r.x + q.x0 / cs, r.yMax() - q.y1 / cs, (q.x1 - q.x0) / cs, (q.y1 - q.y0) / cs};
    // Glyph uvs run top-down in the page; the quad's bottom edge takes v1.
    corners(m, {1, 1}, g, q.u0, q.v1, q.u1, q.v0, mul(color, q.color), true, flat, v);
    emit(tex, rt.clipped(), rt.clipRect(), v);
  }
}

// Shows the caret for the first 0.53 of every 1.06 on the blink counter. It is placed in the text
// element's rectangle, not the field's, and uses that element's transform and clip.
void UiRenderer::drawCaret(InputField& field) {
  if (!field.isFocused() || std::fmod(field.blink_, 1.06f) > 0.53f) return;
  Text* t = field.textElement();
  text::FontSet* f = fonts();
  if (!t || !f) return;
  auto* rt = t->gameObject().getComponent<RectTransform>();
  if (!rt || !t->gameObject().activeInHierarchy()) return;
  Rect r = rt->rect();
  float cs = canvasScale_;
  text::TextStyle style = t->style(cs);
  float xPx = 0;
  std::u32string cps = text::decodeUtf8(t->text);
  // Without text there are no caret stops to measure, so alignment alone places the caret.
  if (cps.empty()) {
    xPx = style.hAlign == text::HAlign::Left ? 0 : style.hAlign == text::HAlign::Center ? r.width * cs * 0.5f : r.width * cs;
  } else {
    const text::TextLayout& lay = t->layoutFor(r.width * cs, r.height * cs, cs);
    auto stops = text::caretStops(t->text, style, *f);
    // The caret index is limited to the last stop, which keeps the lookup in range if the shown
    // text is shorter than the index.
    size_t i = std::min(field.caret(), stops.empty() ? 0 : stops.size() - 1);
    xPx = lay.bounds.x + (stops.empty() ? 0 : stops[i]);
  }
  float h = t->fontSize * 1.2f;
  // Back in reference units, the caret is held inside the rectangle, less its own width on the
  // right so it stays visible after a full line.
  float x = std::clamp(r.x + xPx / cs, r.x, r.xMax() - field.caretWidth);
  float y = r.center().y - h * 0.5f;
  if (t->alignment == TextAnchor::TopLeft || t->alignment == TextAnchor::Top || t->alignment == TextAnchor::TopRight)
    y = r.yMax() - h;
  else if (t->alignment == TextAnchor::BottomLeft || t->alignment == TextAnchor::Bottom ||
           t->alignment == TextAnchor::BottomRight)
    y = r.y;
  text::GlyphAtlas& at = atlas();
  text::AtlasRect sr = at.solidRect();
  const text::AtlasPage& p0 = at.page(0);
  float su = (sr.x + sr.width * 0.5f) / float(p0.width), sv = (sr.y + sr.height * 0.5f) / float(p0.height);
  UiVertex v[4];
  corners(rt->localToScreen(), {1, 1}, {x, y, field.caretWidth, h}, su, sv, su, sv, field.caretColor, true, Shape{}, v);
  emit(atlasTexture(0), rt->clipped(), rt->clipRect(), v);
}

// An inactive or destroyed object hides its whole subtree. One without a RectTransform draws no
// graphics itself, but its children are still visited.
void UiRenderer::visit(GameObject& o, float canvasScale) {
  if (!o.activeSelf() || o.destroyRequested()) return;
  if (auto* rt = o.getComponent<RectTransform>()) {
    // Tints get a pass of their own because a Selectable may be listed after the image it colours.
    for (const auto& c : o.components()) {
      if (auto* sel = dynamic_cast<Selectable*>(c.get())) sel->applyTint();
    }
    for (const auto& c : o.components()) {
      if (auto* img = dynamic_cast<Image*>(c.get())) {
        auto* field = o.getComponent<InputField>();
        if (field && field->isFocused()) {
          // A field being edited shows an accent outline.
          ColorRGBA oc = img->outlineColor;
          float ow = img->outlineWidth;
          // The component is changed only for this one draw and restored afterwards, so its own
          // outline settings survive losing focus.
          img->outlineColor = field->caretColor;
          img->outlineWidth = std::max(ow, 4.0f);
          drawImage(*img, *rt);
          img->outlineColor = oc;
          img->outlineWidth = ow;
        } else {
          drawImage(*img, *rt);
        }
      }
      else if (auto* txt = dynamic_cast<Text*>(c.get())) drawText(*txt, *rt);
    }
  }
  for (GameObject* child : o.children()) visit(*child, canvasScale);
  // Drawn after the children so that the caret lies on top of text held in a child object.
  if (auto* field = o.getComponent<InputField>()) drawCaret(*field);
}

void UiRenderer::flush() {
  // With nothing to draw, atlas changes stay marked as dirty and are uploaded by a later flush.
  if (indices_.empty()) return;
  uploadAtlas();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t vb = vertices_.size() * sizeof(UiVertex), ib = indices_.size() * sizeof(uint32_t);
  // Capacity at least doubles when it runs out, so slow growth rarely reallocates: 1000 bytes with
  // 1100 needed becomes 2000, with 3000 needed becomes 3000.
  if (vb > vboBytes_) {
    vboBytes_ = std::max(vb, vboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), vertices_.data());
  // This binding is stored in the vertex array, so vao_ has to be bound already.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (ib > iboBytes_) {
    iboBytes_ = std::max(ib, iboBytes_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), indices_.data());

  // Leave the state as the 3D pass had it.
  GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glUseProgram(program_);
  glUniform2f(screenLoc_, float(screen_.width), float(screen_.height));
  glUniform1i(texLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, screen_.width, screen_.height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // A negative scale reverses a quad's winding, and culling would make it vanish.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a source factor of one so the target's coverage adds up properly: 0.5 over an
  // opaque pixel stays 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Batch& b : batches_) {
    glBindTexture(GL_TEXTURE_2D, b.texture);
    if (b.scissor) {
      // Rounds outwards so partly covered edge pixels are kept: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11.
      int x0 = int(std::floor(b.clip.x)), y0 = int(std::floor(b.clip.y));
      int x1 = int(std::ceil(b.clip.xMax())), y1 = int(std::ceil(b.clip.yMax()));
      gpu::scissor(PixelRect{x0, y0, x1 - x0, y1 - y0});
    } else {
      gpu::scissor(std::nullopt);
    }
    // With an element buffer bound, the pointer argument is a byte offset; first index 6 means 24.
    glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
  }
  // Ends without a clip so the last batch's scissor does not cut later drawing.
  gpu::scissor(std::nullopt);
  glDepthMask(depthMask);
  if (depthTest) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

DrawStats UiRenderer::draw(Scene& scene, PixelSize screen) {
  // Cleared before the early return, so a frame that cannot be drawn reports zeros.
  stats_ = {};
  if (screen.width <= 0 || screen.height <= 0 || !ensureGpu()) return stats_;
  screen_ = screen;
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  EventSystem* es = EventSystem::current(scene);
  GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
  for (GameObject* canvasObject : canvasesInOrder(scene)) {
    // Must precede visit(), which reads the rectangles and screen maps this writes.
    layoutCanvas(*canvasObject, screen);
    auto* canvas = canvasObject->getComponent<Canvas>();
    canvasScale_ = canvas->scaleFactor(screen);
    // Highlights are set before visit() applies the tints, so a change of selection shows in the
    // same frame.
    for (Selectable* s : canvasObject->getComponentsInChildren<Selectable>())
      s->setHighlighted(&s->gameObject() == selected);
    visit(*canvasObject, canvasScale_);
  }
  // One flush serves all canvases, so batches can even join across a canvas boundary.
  flush();
  return stats_;
}

}  // namespace engine::ui
