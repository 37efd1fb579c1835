#pragma once
// A grid mesh drawn as a smooth surface. The mesh's vertices form a cols x rows grid (vertex
// x + y * cols); the patch holds a denser grid of parameter points and a float texture with the
// mesh's positions and texture coordinates (one integer texel per grid point), and a vertex stage written for it (keyword
// SURFACE_PATCH) interpolates both with a Catmull-Rom patch and takes the normal from the patch's
// slopes. Only the drawing is refined: the mesh itself keeps its vertices.
#include <cstdint>
#include <vector>

#include "common/math.h"
#include "engine/gfx/gpu.h"

namespace engine {

class SurfacePatch {
 public:
  SurfacePatch(int cols, int rows, int refinement);
  ~SurfacePatch();
  SurfacePatch(const SurfacePatch&) = delete;
  SurfacePatch& operator=(const SurfacePatch&) = delete;

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int refinement() const { return refinement_; }

  /// Stores the grid's positions and texture coordinates (cols x rows each; uvs may be empty).
  void setData(const std::vector<Vec3>& positions, const std::vector<Vec2>& uvs);
  /// Binds the parameter grid's vertex array and the data texture on `unit`, uploading what
  /// changed (needs a current context). False when the grid is empty.
  bool bind(int unit);
  /// Number of index elements to draw.
  GLsizei indexCount() const { return static_cast<GLsizei>(indices_.size()); }
  /// Vertices of the drawn grid.
  size_t vertexCount() const { return params_.size(); }

 private:
  void releaseGpu();
  int cols_, rows_, refinement_;
  std::vector<Vec2> params_;       ///< grid coordinates of each drawn vertex (0..cols-1, 0..rows-1)
  std::vector<uint32_t> indices_;  ///< two triangles per drawn cell, wound as the mesh's
  std::vector<uint32_t> texels_;   ///< RGBA32UI per grid point: position bits, uv in 2 x 16 bits
  bool dataDirty_ = true;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  uint64_t generation_ = 0;
};

/// Smooth-surface vertex stage code (GLSL, inside #ifdef SURFACE_PATCH): `surfacePoint(param,
/// out position, out normal, out uv)` with the uniforms u_patchData and u_patchGrid.
const char* surfacePatchGlsl();

}  // namespace engine
