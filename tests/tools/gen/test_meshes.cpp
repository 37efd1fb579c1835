/*
 * Checks the generated object meshes for shape and for agreement with the files in the repository.
 * Each kind is built in memory, tested for valid indices, outward winding, unit normals and
 * texture coordinates from 0 to 1, then written as OBJ text and read back with tinyobjloader. A
 * second test regenerates meshes and materials and compares them with the committed content, so a
 * change to a generator also needs the content to be regenerated.
 */
#include <gtest/gtest.h>

#include <tiny_obj_loader.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gen/materials.h"
#include "tools/gen/meshes.h"
#include "tools/gen/textures.h"

namespace {

TEST(KindMeshes, SmallClosedOutwardAndLoadable) {
  bool has3d = false;
  for (const auto& kind : gen::objectKinds()) {
    SCOPED_TRACE(kind);
    has3d = has3d || kind.find("3D") != std::string::npos;
    gen::Mesh m = gen::makeKindMesh(kind);
    ASSERT_FALSE(m.triangles.empty());
    EXPECT_LT(m.triangles.size(), 500u);
    double volume = 0;
    for (const auto& t : m.triangles) {
      // This has to be an ASSERT, because the next lines use these indices to read positions.
      for (int i : t) ASSERT_TRUE(i >= 0 && i < static_cast<int>(m.positions.size()));
      const auto &a = m.positions[t[0]], &b = m.positions[t[1]], &c = m.positions[t[2]];
      // Adds the signed volume of the tetrahedron from the origin to this triangle, a determinant
      // divided by 6. For (1,0,0), (0,1,0), (0,0,1) the determinant is 1, giving +1/6, and
      // swapping two corners gives -1/6. Over a closed mesh the sum is the enclosed volume,
      // positive when the faces wind outward.
      volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
    }
    EXPECT_GT(volume, 0) << "triangles must wind counter-clockwise seen from outside";
    for (const auto& n : m.normals) EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-4);
    for (const auto& uv : m.uvs) EXPECT_TRUE(uv[0] >= 0 && uv[0] <= 1 && uv[1] >= 0 && uv[1] <= 1);

    // The material stream stays empty: the loader gets a reader for it, so no material file on
    // disk is involved.
    std::istringstream obj(gen::toObj(m, kind)), mtl;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    tinyobj::MaterialStreamReader reader(mtl);
    ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &obj, &reader)) << err;
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].name, kind);
    EXPECT_EQ(shapes[0].mesh.indices.size(), m.triangles.size() * 3);
    EXPECT_EQ(attrib.normals.size(), m.normals.size() * 3);
    EXPECT_EQ(attrib.texcoords.size(), m.uvs.size() * 2);
  }
  EXPECT_TRUE(has3d) << "one kind must turn fully in 3D";
  EXPECT_TRUE(gen::makeKindMesh("NoSuchKind").triangles.empty());
}

}  // namespace

namespace {

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CommittedContent, MeshesAndMaterialsMatchTheGenerators) {
  const std::filesystem::path res = std::filesystem::path(SLIME_SOURCE_DIR) / "content/resources";
  for (const auto& kind : gen::objectKinds()) {
    // Meshes are compared as exact text, while the materials below are parsed first, so their
    // whitespace may differ but their member order may not.
    EXPECT_EQ(readText(res / "Meshes" / (kind + ".obj")), gen::toObj(gen::makeKindMesh(kind), kind))
        << kind << ": rerun scripts/generate-content.sh";
    EXPECT_EQ(nlohmann::ordered_json::parse(readText(res / "Materials" / (kind + ".json"))), gen::kindMaterial(kind))
        << kind;
  }
  for (const auto& t : gen::bodyTextures())
    EXPECT_EQ(nlohmann::ordered_json::parse(readText(res / "Materials" / (t.name + ".json"))), gen::bodyMaterial(t.name))
        << t.name;
  EXPECT_EQ(nlohmann::ordered_json::parse(readText(res / "Materials/Spot.json")), gen::spotMaterial());
}

}  // namespace
