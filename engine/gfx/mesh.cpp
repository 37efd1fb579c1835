/*
 * Keeps vertex arrays in CPU memory and mirrors them to GL buffers when bind() runs. Setters
 * replace an array and raise its dirty flag without calling GL, so they need no context; bind()
 * uploads flagged arrays and lowers the flags. GL names belong to the context generation they were
 * made in: a new generation creates everything again, and names from a dead one are forgotten
 * without a GL call. A declared grid also caches a smooth surface, refreshed on request through a
 * flag of its own.
 */
#include "engine/gfx/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gfx/surface_patch.h"

namespace engine {

namespace {
template <typename T>
void assign(std::vector<T>& dst, std::span<const T> src) {
  dst.assign(src.begin(), src.end());  // keeps the capacity when the size is unchanged
}
}  // namespace

Mesh::~Mesh() { releaseGpu(); }

void Mesh::releaseGpu() {
  // Names are deleted only in the context that made them; in a later one the same numbers could
  // belong to other objects. Generation 0 means nothing was ever bound.
  if (generation_ != 0 && generation_ == gpu::contextGeneration()) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // GL ignores zero names here, so attributes that never got a buffer need no test.
    glDeleteBuffers(kAttrCount, vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  vao_ = ibo_ = 0;
  std::fill(std::begin(vbo_), std::end(vbo_), 0u);
  std::fill(std::begin(vboBytes_), std::end(vboBytes_), size_t{0});
  iboBytes_ = 0;
  generation_ = 0;
}

void Mesh::setVertices(std::span<const Vec3> v) {
  assign(positions_, v);
  dirty_[kPosition] = true;
  // The smooth surface is built from positions and uvs, so only setVertices and setUVs mark it
  // stale among the array setters.
  patchDirty_ = true;
  recalculateBounds();
}
void Mesh::setNormals(std::span<const Vec3> v) { assign(normals_, v); dirty_[kNormal] = true; }
void Mesh::setUVs(std::span<const Vec2> v) {
  assign(uvs_, v);
  dirty_[kUV] = true;
  patchDirty_ = true;
}
void Mesh::setColors(std::span<const ColorRGBA> v) { assign(colors_, v); dirty_[kColor] = true; }
void Mesh::setTangents(std::span<const glm::vec4> v) { assign(tangents_, v); dirty_[kTangent] = true; }
// The indices use the flag slot after the last attribute, which is why dirty_ has kAttrCount + 1
// elements.
void Mesh::setTriangles(std::span<const uint32_t> t) { assign(indices_, t); dirty_[kAttrCount] = true; }

void Mesh::clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  tangents_.clear();
  indices_.clear();
  std::fill(std::begin(dirty_), std::end(dirty_), true);
  bounds_ = {};
  setGridLayout(0, 0);
}

void Mesh::setGridLayout(int cols, int rows) {
  // One side below 2 clears both: 5 x 1 is stored as 0 x 0. Testing gridCols_ alone therefore
  // tells whether a grid is declared.
  gridCols_ = cols >= 2 && rows >= 2 ? cols : 0;
  gridRows_ = gridCols_ ? rows : 0;
  patch_.reset();
  patchDirty_ = true;
}

// The mesh owns the returned patch. The pointer dies when another refinement is requested, or on
// setGridLayout() or clear().
SurfacePatch* Mesh::surfacePatch(int refinement) {
  if (!gridCols_ || positions_.size() != static_cast<size_t>(gridCols_) * gridRows_) return nullptr;
  if (!patch_ || patch_->refinement() != refinement) {
    patch_ = std::make_unique<SurfacePatch>(gridCols_, gridRows_, refinement);
    // A new patch has no data yet, even if the arrays have not changed since the last one was
    // filled.
    patchDirty_ = true;
  }
  if (patchDirty_) {
    patch_->setData(positions_, uvs_);
    patchDirty_ = false;
  }
  return patch_.get();
}

void Mesh::recalculateNormals() {
  normals_.assign(positions_.size(), Vec3{});
  const size_t n = positions_.size();
  // Adding 2 to i, rather than subtracting from the unsigned size, is safe from wrapping on an
  // empty list. Leftover indices are ignored: 7 indices make two triangles.
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    // Not normalised: the length is twice the area, so larger faces weigh more.
    Vec3 face = cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    normals_[a] += face;
    normals_[b] += face;
    normals_[c] += face;
  }
  for (auto& v : normals_) v = normalized(v);
  dirty_[kNormal] = true;
}

void Mesh::recalculateTangents() {
  const size_t n = positions_.size();
  tangents_.assign(n, glm::vec4(1, 0, 0, 1));
  // Tangents need one uv and one normal per vertex; otherwise all keep the default (1, 0, 0, 1).
  if (uvs_.size() != n || normals_.size() != n) {
    dirty_[kTangent] = true;
    return;
  }
  std::vector<Vec3> tan(n), bit(n);
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    Vec3 e1 = positions_[b] - positions_[a], e2 = positions_[c] - positions_[a];
    Vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
    float det = d1.x * d2.y - d2.x * d1.y;
    // det is twice the signed area of the triangle in uv space. Near zero the uvs give no
    // direction and 1 / det would blow up, so the triangle adds nothing.
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1.0f / det;
    // Solves e1 = t * d1.x + bt * d1.y and the same for e2, giving the directions in which u and v
    // grow. With d1 = (1, 0) and d2 = (0, 1), det is 1, t is e1 and bt is e2.
    Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
    Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
    for (uint32_t v : {a, b, c}) {
      tan[v] += t;
      bit[v] += bt;
    }
  }
  for (size_t v = 0; v < n; ++v) {
    Vec3 nn = normals_[v];
    Vec3 t = normalized(tan[v] - nn * dot(nn, tan[v]));  // Gram-Schmidt
    // Reached when no triangle contributed or the sum was parallel to the normal. Crossing with
    // the y axis fails for a normal along y, hence the second fallback to +x.
    if (t.sqrMagnitude() == 0) t = normalized(cross(nn, Vec3{0, 1, 0}));
    if (t.sqrMagnitude() == 0) t = Vec3{1, 0, 0};
    // The sign is -1 where the uvs are mirrored, so cross(normal, tangent) * w points along the
    // bitangent.
    float w = dot(cross(nn, t), bit[v]) < 0 ? -1.0f : 1.0f;
    tangents_[v] = glm::vec4(t.x, t.y, t.z, w);
  }
  dirty_[kTangent] = true;
}

void Mesh::recalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts inside out, so the first vertex sets both corners. For x from -1 to 3 the centre is 1
  // and the half size 2.
  Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec3 hi = -lo;
  for (const auto& p : positions_) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::upload(int attr, const void* data, size_t bytes, int components) {
  if (!vbo_[attr]) glGenBuffers(1, &vbo_[attr]);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_[attr]);
  // Storage is reused only for a dynamic mesh whose byte size is unchanged; otherwise it is
  // allocated anew and counted.
  if (dynamic_ && bytes == vboBytes_[attr]) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    vboBytes_[attr] = bytes;
    ++allocations_;
  }
  // Records the buffer bound above in the current vertex array, so bind() must have bound vao_
  // before calling this. The Attr value doubles as the shader attribute location.
  glVertexAttribPointer(static_cast<GLuint>(attr), components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(attr));
}

bool Mesh::bind() {
  const uint64_t gen = gpu::contextGeneration();
  // Returns before any flag is lowered, so pending changes wait for the next successful bind.
  if (gen == 0 || positions_.empty() || indices_.empty()) return false;
  if (generation_ != gen) {
    vao_ = ibo_ = 0;
    std::fill(std::begin(vbo_), std::end(vbo_), 0u);
    std::fill(std::begin(vboBytes_), std::end(vboBytes_), size_t{0});
    iboBytes_ = 0;
    gpuVertexCount_ = 0;
    std::fill(std::begin(dirty_), std::end(dirty_), true);
    generation_ = gen;
  }
  if (!vao_) glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  const size_t n = positions_.size();
  auto stream = [&](int attr, const auto& array, int components) {
    if (!dirty_[attr]) return;
    dirty_[attr] = false;
    if (array.size() == n) {
      upload(attr, array.data(), array.size() * sizeof(array[0]), components);
    } else {
      // Missing (or mismatched) array: a constant value set by the renderer stands in.
      glDisableVertexAttribArray(static_cast<GLuint>(attr));
    }
  };
  // Suppose 4 vertices and 4 colours are uploaded, then setVertices brings 9. The colours were not
  // touched, yet their array must be disabled or draws would read past its end. The index flag is
  // excluded, as that buffer does not depend on the count.
  if (n != gpuVertexCount_) {
    // A new vertex count: every array is checked against it again.
    std::fill(std::begin(dirty_), std::end(dirty_) - 1, true);
    gpuVertexCount_ = n;
  }
  stream(kPosition, positions_, 3);
  stream(kNormal, normals_, 3);
  stream(kColor, colors_, 4);
  stream(kUV, uvs_, 2);
  stream(kTangent, tangents_, 4);
  if (dirty_[kAttrCount]) {
    dirty_[kAttrCount] = false;
    if (!ibo_) glGenBuffers(1, &ibo_);
    // The element buffer binding is stored in the vertex array, so later binds with unchanged
    // indices need not repeat it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const size_t bytes = indices_.size() * sizeof(uint32_t);
    if (dynamic_ && bytes == iboBytes_) {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), indices_.data());
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), indices_.data(),
                   dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      iboBytes_ = bytes;
      ++allocations_;
    }
  }
  return true;
}

void buildGrid(Mesh& mesh, int cols, int rows, float width, float height) {
  // At least one cell each way, which also keeps the divisions below from dividing by zero.
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  std::vector<Vec3> pos;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tri;
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= cols; ++x) {
      float u = static_cast<float>(x) / cols, v = static_cast<float>(y) / rows;
      pos.push_back({(u - 0.5f) * width, (v - 0.5f) * height, 0});
      uv.push_back({u, v});
    }
  // Vertices per row, one more than cells: 2 x 1 cells have 3 x 2 = 6 vertices.
  const auto w = static_cast<uint32_t>(cols + 1);
  for (uint32_t y = 0; y < static_cast<uint32_t>(rows); ++y)
    for (uint32_t x = 0; x < static_cast<uint32_t>(cols); ++x) {
      // The cell's corner with the lowest x and y. With 2 columns w is 3, so cell (1, 0) has i = 1
      // and gives triangles 1, 4, 2 and 2, 4, 5.
      uint32_t i = y * w + x;
      // Clockwise seen from -z: normals point to -z.
      tri.insert(tri.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
    }
  mesh.setVertices(pos);
  mesh.setUVs(uv);
  mesh.setTriangles(tri);
  // Must follow the positions and triangles and precede the tangents, which are computed from
  // these normals.
  mesh.recalculateNormals();
  mesh.recalculateTangents();
  mesh.recalculateBounds();
}

}  // namespace engine
