#pragma once
// Low-poly meshes of the embedded-object kinds, written as Wavefront OBJ with normals and uvs.
#include <array>
#include <string>
#include <vector>

namespace gen {

/// Triangle mesh with one position, normal and uv per vertex; triangles wind counter-clockwise seen from outside.
struct Mesh {
  std::vector<std::array<float, 3>> positions;  ///< body units; the object faces the viewer at -z
  std::vector<std::array<float, 3>> normals;    ///< unit length
  std::vector<std::array<float, 2>> uvs;        ///< 0..1
  std::vector<std::array<int, 3>> triangles;    ///< vertex indices
};

/// Builds the mesh of kind `kind`; an empty mesh for an unknown kind.
Mesh makeKindMesh(const std::string& kind);
/// OBJ text of a mesh: one object named `name`, faces with v/vt/vn indices.
std::string toObj(const Mesh& mesh, const std::string& name);
/// Writes every kind's mesh to `root`/Meshes/<kind>.obj; false and a log line on failure.
bool writeMeshes(const std::string& root);

}  // namespace gen
