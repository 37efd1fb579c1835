/*
 * Prepares on the CPU a fixed lattice of parameter points with its triangles, and packs the mesh's
 * grid points into integer texels that the GLSL at the end decodes and interpolates. setData()
 * only fills the texels and marks them dirty; bind() does the GL work, creating objects once per
 * context generation and sending changed texels. The lattice is static, so a moving mesh costs one
 * small texture upload. The packing in setData() and the decoding in patchPoint() have to change
 * together.
 */
#include "engine/gfx/surface_patch.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

// Each grid interval is cut into `refinement` steps: 3 columns with refinement 4 give (3 - 1) * 4
// + 1 = 9 points across, at 0, 0.25, up to 2. With fewer than 2 columns or rows there is no cell,
// so the lattice stays empty and bind() returns false.
SurfacePatch::SurfacePatch(int cols, int rows, int refinement)
    : cols_(std::max(cols, 0)), rows_(std::max(rows, 0)), refinement_(std::max(refinement, 1)) {
  if (cols_ < 2 || rows_ < 2) return;
  const int w = (cols_ - 1) * refinement_ + 1;
  const int h = (rows_ - 1) * refinement_ + 1;
  const float step = 1.0f / static_cast<float>(refinement_);
  params_.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) params_.push_back({static_cast<float>(x) * step, static_cast<float>(y) * step});
  indices_.reserve(static_cast<size_t>(w - 1) * (h - 1) * 6);
  for (int y = 0; y + 1 < h; ++y) {
    for (int x = 0; x + 1 < w; ++x) {
      const auto a = static_cast<uint32_t>(x + y * w), W = static_cast<uint32_t>(w);
      // With 9 points per row the first cell gives 0, 9, 10 and 10, 1, 0: both triangles run
      // clockwise when x points right and y up in grid coordinates.
      indices_.insert(indices_.end(), {a, a + W, a + W + 1, a + W + 1, a + 1, a});
    }
  }
  // Zeroed so that a bind() before the first setData() has a full-sized buffer to upload.
  texels_.assign(static_cast<size_t>(cols_) * rows_ * 4, 0u);
}

namespace {
// A texture coordinate from -1 to 3 in 16 bits (steps of 1/16384).
uint32_t packUv(float v) {
  // Adding 0.5 turns the truncating cast into rounding. 0 packs to 16384 and 1 to 32768, which the
  // shader turns back with / 16384 - 1; values outside the range are clamped to its ends.
  return static_cast<uint32_t>(std::clamp((v + 1.0f) * 16384.0f + 0.5f, 0.0f, 65535.0f));
}
}  // namespace

SurfacePatch::~SurfacePatch() { releaseGpu(); }

// Objects from an earlier context are only forgotten, since their numbers may belong to other
// objects in the present one.
void SurfacePatch::releaseGpu() {
  if (generation_ != 0 && generation_ == gpu::contextGeneration()) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (texture_) glDeleteTextures(1, &texture_);
  }
  vao_ = vbo_ = ibo_ = texture_ = 0;
  generation_ = 0;
}

// A position count other than cols * rows is ignored and the previous data kept. Needs no GL
// context, as the upload waits for bind().
void SurfacePatch::setData(const std::vector<Vec3>& positions, const std::vector<Vec2>& uvs) {
  const size_t n = static_cast<size_t>(cols_) * rows_;
  if (positions.size() != n) return;
  const bool hasUvs = uvs.size() == n;
  uint32_t* t = texels_.data();
  for (size_t k = 0; k < n; ++k, t += 4) {
    // The float's bits are stored unchanged and read back with uintBitsToFloat, so positions lose
    // no precision on the way.
    t[0] = std::bit_cast<uint32_t>(positions[k].x);
    t[1] = std::bit_cast<uint32_t>(positions[k].y);
    t[2] = std::bit_cast<uint32_t>(positions[k].z);
    // Without matching uvs the grid is spread evenly over 0..1: with 3 columns, k = 4 is column 1
    // of row 1 and gets u = 0.5.
    const Vec2 uv = hasUvs ? uvs[k]
                           : Vec2{static_cast<float>(k % cols_) / static_cast<float>(cols_ - 1),
                                  static_cast<float>(k / cols_) / static_cast<float>(rows_ - 1)};
    // The shift binds tighter than the |, so u takes the low 16 bits and v the high ones: (0, 1)
    // becomes 0x80004000.
    t[3] = packUv(uv.x) | packUv(uv.y) << 16;
  }
  dataDirty_ = true;
}

bool SurfacePatch::bind(int unit) {
  const uint64_t gen = gpu::contextGeneration();
  if (gen == 0 || params_.empty()) return false;
  if (generation_ != gen) {  // made under an earlier context (or never)
    vao_ = vbo_ = ibo_ = texture_ = 0;
    generation_ = gen;
    dataDirty_ = true;
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    // Bound before the buffers because the vertex array records the attribute layout and the
    // element buffer; binding it again at the end restores both for the draw. Attribute 0 carries
    // a vec2 grid coordinate here, not a position.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(params_.size() * sizeof(Vec2)), params_.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
  }
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Integer textures cannot be filtered and this one has no mip levels; with GL's default
    // filters it would be incomplete and its fetches undefined.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32UI, cols_, rows_, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, texels_.data());
    // The allocation already sent the current texels, so the update below is skipped.
    dataDirty_ = false;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (dataDirty_) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cols_, rows_, GL_RGBA_INTEGER, GL_UNSIGNED_INT, texels_.data());
    dataDirty_ = false;
  }
  // The data texture stays bound on `unit`; only the active unit selector goes back to 0.
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  return true;
}

const char* surfacePatchGlsl() {
  return R"(
uniform highp usampler2D u_patchData;
uniform ivec2 u_patchGrid;

// A grid point: position and texture coordinates (in w). Points beyond the border are continued
// in a straight line, so the border keeps its slope.
void patchPoint(ivec2 c, out vec3 position, out vec2 uv) {
  ivec2 k = clamp(c, ivec2(0), u_patchGrid - 1);
  uvec4 t = texelFetch(u_patchData, k, 0);
  position = uintBitsToFloat(t.xyz);
  uv = vec2(float(t.w & 0xFFFFu), float(t.w >> 16)) / 16384.0 - 1.0;
  if (k != c) {
    ivec2 inward = clamp(k + sign(k - c), ivec2(0), u_patchGrid - 1);
    uvec4 i = texelFetch(u_patchData, inward, 0);
    position = 2.0 * position - uintBitsToFloat(i.xyz);
    uv = 2.0 * uv - (vec2(float(i.w & 0xFFFFu), float(i.w >> 16)) / 16384.0 - 1.0);
  }
}

vec4 catmullRom(float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5 * vec4(-t3 + 2.0 * t2 - t, 3.0 * t3 - 5.0 * t2 + 2.0, -3.0 * t3 + 4.0 * t2 + t, t3 - t2);
}

vec4 catmullRomSlope(float t) {
  float t2 = t * t;
  return 0.5 * vec4(-3.0 * t2 + 4.0 * t - 1.0, 9.0 * t2 - 10.0 * t, -9.0 * t2 + 8.0 * t + 1.0, 3.0 * t2 - 2.0 * t);
}

// The surface at grid coordinates `param`: position, unit normal facing the viewer (negative z),
// texture coordinates.
void surfacePoint(vec2 param, out vec3 position, out vec3 normal, out vec2 uv) {
  ivec2 cell = clamp(ivec2(floor(param)), ivec2(0), u_patchGrid - 2);
  vec2 t = param - vec2(cell);
  vec4 wx = catmullRom(t.x), wy = catmullRom(t.y);
  vec4 sx = catmullRomSlope(t.x), sy = catmullRomSlope(t.y);
  position = vec3(0.0);
  uv = vec2(0.0);
  vec3 alongX = vec3(0.0), alongY = vec3(0.0);
  for (int j = 0; j < 4; ++j) {
    vec3 rowPoint = vec3(0.0), rowSlope = vec3(0.0);
    vec2 rowUv = vec2(0.0);
    for (int i = 0; i < 4; ++i) {
      vec3 p;
      vec2 q;
      patchPoint(cell + ivec2(i - 1, j - 1), p, q);
      rowPoint += wx[i] * p;
      rowSlope += sx[i] * p;
      rowUv += wx[i] * q;
    }
    position += wy[j] * rowPoint;
    alongX += wy[j] * rowSlope;
    alongY += sy[j] * rowPoint;
    uv += wy[j] * rowUv;
  }
  vec3 n = cross(alongY, alongX);
  n.z = -abs(n.z);
  float len = length(n);
  normal = len > 1e-12 ? n / len : vec3(0.0, 0.0, -1.0);
}
)";
}

}  // namespace engine
