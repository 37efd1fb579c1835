#pragma once
// Triangle meshes with CPU-side vertex data and a lazily refreshed GPU copy. A mesh marked dynamic
// streams changed arrays into the buffers it already has instead of reallocating them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "common/math.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/surface_patch.h"

namespace engine {

/// Axis-aligned box given by centre and half size.
struct Bounds {
  Vec3 center;   ///< world or mesh units
  Vec3 extents;  ///< half size per axis
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  /// Frequently updated: buffers are streamed in place every frame.
  void markDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  /// Replaces the positions (and refreshes the bounds).
  void setVertices(std::span<const Vec3> positions);
  void setNormals(std::span<const Vec3> normals);
  void setUVs(std::span<const Vec2> uvs);
  void setColors(std::span<const ColorRGBA> colors);
  void setTangents(std::span<const glm::vec4> tangents);
  /// Three vertex indices per triangle; clockwise when seen from the front (the side a normal points to).
  void setTriangles(std::span<const uint32_t> triangles);
  /// Drops every array.
  void clear();

  const std::vector<Vec3>& vertices() const { return positions_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }
  const std::vector<ColorRGBA>& colors() const { return colors_; }
  const std::vector<glm::vec4>& tangents() const { return tangents_; }
  const std::vector<uint32_t>& triangles() const { return indices_; }
  size_t vertexCount() const { return positions_.size(); }

  /// Area-weighted vertex normals from the triangles.
  void recalculateNormals();
  /// Tangents (xyz, w = handedness) from positions, normals and uvs.
  void recalculateTangents();
  /// Box around the vertices.
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  /// Declares the vertices a cols x rows grid (vertex x + y * cols), which a renderer may draw as
  /// a smooth surface; 0 x 0: not a grid.
  void setGridLayout(int cols, int rows);
  int gridCols() const { return gridCols_; }
  int gridRows() const { return gridRows_; }
  /// The grid's smooth surface at `refinement` drawn points per grid step, holding the current
  /// positions and texture coordinates; null when the vertices do not form the declared grid.
  SurfacePatch* surfacePatch(int refinement);

  /// Binds the vertex array, uploading what changed (needs a current context). False when empty.
  bool bind();
  /// Number of index elements to draw.
  GLsizei indexCount() const { return static_cast<GLsizei>(indices_.size()); }
  /// Number of times GPU buffer storage was (re)allocated; for tests.
  int gpuAllocations() const { return allocations_; }

 private:
  enum Attr { kPosition, kNormal, kColor, kUV, kTangent, kAttrCount };
  void upload(int attr, const void* data, size_t bytes, int components);
  void releaseGpu();

  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<ColorRGBA> colors_;
  std::vector<glm::vec4> tangents_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  bool dynamic_ = false;
  int gridCols_ = 0, gridRows_ = 0;
  std::unique_ptr<SurfacePatch> patch_;
  bool patchDirty_ = true;
  bool dirty_[kAttrCount + 1] = {true, true, true, true, true, true};
  GLuint vao_ = 0;
  GLuint vbo_[kAttrCount] = {};
  size_t vboBytes_[kAttrCount] = {};
  GLuint ibo_ = 0;
  size_t iboBytes_ = 0;
  size_t gpuVertexCount_ = 0;
  int allocations_ = 0;
  uint64_t generation_ = 0;
};

/// A flat grid in the xy plane facing -z (towards a camera at negative z), cols x rows cells,
/// centred on the origin, uvs 0..1; for demos and tests.
void buildGrid(Mesh& mesh, int cols, int rows, float width, float height);

}  // namespace engine
