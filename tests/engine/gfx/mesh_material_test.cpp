/*
 * Covers the data that goes into a draw: meshes, textures, pooled render targets and materials.
 * Plain tests check the computed normals, tangents and bounds on the CPU. The GpuMesh tests need
 * the shared GL context and count allocations to see whether edits reuse existing storage. The
 * MaterialFiles fixture writes a small resource tree to a temporary directory, from which
 * materials and their textures are loaded by path. Bad input is expected to leave a warning and a
 * usable state.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "gl_fixture.h"

namespace {

using namespace engine;

TEST(Mesh, GridNormalsTangentsAndBounds) {
  Mesh m;
  // 4 x 2 cells have 5 x 3 = 15 corner vertices. The 2 by 4 size gives the half extents 1 and 2
  // checked below.
  buildGrid(m, 4, 2, 2, 4);
  ASSERT_EQ(m.vertexCount(), 15u);
  for (const auto& n : m.normals()) EXPECT_EQ(n, (Vec3{0, 0, -1}));
  for (const auto& t : m.tangents()) {
    EXPECT_NEAR(t.x, 1, 1e-5);
    EXPECT_NEAR(std::abs(t.w), 1, 1e-5);
  }
  EXPECT_EQ(m.bounds().extents, (Vec3{1, 2, 0}));
  // Lift one vertex: its normal tilts away, the bounds grow.
  auto v = m.vertices();
  // Of 15 vertices, index 7 is the middle one and 6 lies right beside it. The slopes around 7
  // cancel out, while those at 6 do not.
  v[7].z = -1;
  m.setVertices(v);
  m.recalculateNormals();
  m.recalculateBounds();
  EXPECT_LT(m.normals()[7].z, -0.99f);  // centre vertex of a symmetric bump still faces -z
  EXPECT_GT(std::abs(m.normals()[6].x), 0.1f);
  EXPECT_FLOAT_EQ(m.bounds().min().z, -1);
}

TEST(Mesh, TolerantOfBadIndicesAndEmptyArrays) {
  Mesh m;
  // With no vertices at all, these calls must simply return.
  m.recalculateNormals();
  m.recalculateTangents();
  m.recalculateBounds();
  const Vec3 pos[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  // The second triangle names vertex 99 where there are three. It must be left out without
  // spoiling the normal from the first.
  const uint32_t tri[] = {0, 1, 2, 0, 1, 99};
  m.setVertices(pos);
  m.setTriangles(tri);
  m.recalculateNormals();
  EXPECT_EQ(m.normals()[0], (Vec3{0, 0, -1}));
}

class GpuMesh : public testgl::GlTest {};

TEST_F(GpuMesh, DynamicMeshesStreamWithoutReallocating) {
  for (bool dynamic : {true, false}) {
    Mesh m;
    if (dynamic) m.markDynamic();
    buildGrid(m, 8, 8, 1, 1);
    ASSERT_TRUE(m.bind());
    // Taken after the first bind, so the checks below count what the later edits cost and not the
    // initial upload.
    const int first = m.gpuAllocations();
    auto v = m.vertices();
    for (int frame = 0; frame < 5; ++frame) {
      // Only positions change and the vertex count stays, so the new data fits the existing
      // buffers.
      for (auto& p : v) p.z = 0.1f * frame;
      m.setVertices(v);
      m.recalculateNormals();
      ASSERT_TRUE(m.bind());
    }
    if (dynamic) EXPECT_EQ(m.gpuAllocations(), first);
    else EXPECT_EQ(m.gpuAllocations(), first + 10);  // positions and normals, five times
  }
  Mesh empty;
  EXPECT_FALSE(empty.bind());
}

TEST_F(GpuMesh, TexturePixelsReuploadInPlace) {
  auto t = Texture::fromImage(Image::filled(4, 4, 10, 20, 30), "T");
  ASSERT_NE(t->glTexture(), 0u);
  t->setPixel(0, 0, {1, 2, 3, 4});
  t->apply();
  t->setFilterMode(FilterMode::Trilinear);
  t->setWrapMode(WrapMode::Mirror);
  // Called again so that the count is read after the edits were put to use. The size is still 4 x
  // 4, so the first allocation serves.
  t->glTexture();
  EXPECT_EQ(t->gpuAllocations(), 1);
  // A new size cannot fit the old storage, which makes this the second allocation.
  t->setPixels(Image::filled(8, 8, 0, 0, 0));
  t->glTexture();
  EXPECT_EQ(t->gpuAllocations(), 2);
  // Pixels that do not match the size are refused rather than read past their end.
  Image bad;
  bad.width = 64;
  bad.height = 64;
  // 64 x 64 pixels of 4 bytes would need 16384 bytes.
  bad.pixels.resize(16);
  log::Capture cap;
  t->setPixels(bad);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "texture left empty"));
  EXPECT_EQ(t->width(), 0);
  t->glTexture();
  t->setPixels(Image::filled(4, 4, 1, 2, 3));
  // Editing through this reference goes around the check in setPixels(), so the later upload has
  // to cope with 3 bytes where 64 belong.
  t->mutableImage().pixels.resize(3);  // edited badly in place
  t->apply();
  t->glTexture();
  // GL keeps an error until it is read, so this one check can also reveal a failure in the uploads
  // above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderTargetPool, ReusesBySizeAndFreesIdleTargets) {
  RenderTargetPool pool;
  auto a = pool.getTemporary(64, 64);
  auto b = pool.getTemporary(64, 64);
  EXPECT_NE(a, b);
  pool.releaseTemporary(a);
  // With b still taken, the released a is the one idle target of this size, so it is handed out
  // again.
  EXPECT_EQ(pool.getTemporary(64, 64), a);
  // The result is not kept, yet the pool goes on counting this target as taken because nobody
  // releases it.
  EXPECT_NE(pool.getTemporary(32, 64), a);
  EXPECT_EQ(pool.size(), 3u);
  pool.releaseTemporary(a);
  pool.releaseTemporary(b);
  // Four frame ends exceed the limit of 3 passed in, so a and b, both released, are freed.
  for (int i = 0; i < 4; ++i) pool.endFrame(3);
  EXPECT_EQ(pool.size(), 1u);  // the 32 x 64 one is still in use
  log::Capture cap;
  pool.releaseTemporary(Texture::createRenderTarget(4, 4));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "does not hold"));
}

class MaterialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's directory.
    root = std::filesystem::temp_directory_path() / ("slime_material_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Textures");
    std::filesystem::create_directories(root / "Materials");
    // The two files differ in format and size. A lookup without extension must find both, and a
    // width of 8 identifies Bar.
    ASSERT_TRUE(savePngFile(root / "Textures/Foo.png", Image::filled(2, 2, 255, 0, 0)));
    ASSERT_TRUE(saveJpegFile(root / "Textures/Bar.jpg", Image::filled(8, 8, 0, 0, 255)));
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(MaterialFiles, JsonRoundTripWithTexturesByResourcePath) {
  TextureCache textures(root);
  const char* json = R"({"shader": "lit", "floats": {"_Glossiness": 0.25},
    "colors": {"_Color": [1, 0.5, 0.25, 0.75], "_EmissionColor": [0.1, 0.2, 0.3]},
    "textures": {"_MainTex": "Textures/Foo", "_DetailAlbedoMap": "Textures/Bar"},
    "mainTextureOffset": [0.5, 0.25], "mainTextureScale": [2, 3], "keywords": ["_EMISSION"]})";
  auto m = materialFromJson(json, textures);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader(), "lit");
  EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(m->color(), (ColorRGBA{1, 0.5f, 0.25f, 0.75f}));
  // The JSON gives three numbers for this colour, so alpha takes the value 1.
  EXPECT_EQ(m->getColor("_EmissionColor").a, 1.0f);
  ASSERT_TRUE(m->mainTexture());
  EXPECT_EQ(m->mainTexture()->name(), "Foo");
  EXPECT_EQ(m->getTexture("_DetailAlbedoMap")->width(), 8);
  EXPECT_EQ(m->mainTextureOffset, (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(m->mainTextureScale, (Vec2{2, 3}));
  EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
  // Written back and read again: the same material, the same (cached) textures.
  auto again = materialFromJson(materialToJson(*m), textures);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->floats(), m->floats());
  EXPECT_EQ(again->colors(), m->colors());
  EXPECT_EQ(again->textures(), m->textures());
  EXPECT_EQ(again->keywords(), m->keywords());
  EXPECT_EQ(again->mainTextureScale, m->mainTextureScale);
  // Copies are independent.
  auto c = m->copy();
  // Changing the copy must leave the original as it was, for colours and for keywords.
  c->setColor({0, 0, 0, 1});
  c->disableKeyword("_EMISSION");
  EXPECT_EQ(m->color().r, 1.0f);
  EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
}

TEST_F(MaterialFiles, BadInputIsLoggedAndSkipped) {
  TextureCache textures(root);
  {
    log::Capture cap;
    EXPECT_FALSE(materialFromJson("{not json", textures));
    // This is valid JSON, but its top level is an array. It is refused just like text that does
    // not parse.
    EXPECT_FALSE(materialFromJson("[1, 2]", textures));
    EXPECT_TRUE(cap.contains(log::Level::Warning, "not a JSON object"));
  }
  log::Capture cap;
  // Each bad entry is skipped by itself and the material is still made. The scale has one number
  // instead of two, so it keeps its default of (1, 1).
  auto m = materialFromJson(R"({"shader": "unlit", "colors": {"_Color": "red"}, "textures": {"_MainTex": "Textures/Missing"},
                               "mainTextureScale": [1]})", textures);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->hasColor("_Color"));
  EXPECT_FALSE(m->mainTexture());
  EXPECT_EQ(m->mainTextureScale, (Vec2{1, 1}));
  EXPECT_TRUE(cap.contains("Textures/Missing"));
  EXPECT_TRUE(cap.contains("mainTextureScale"));
  // A material file by resource path.
  ASSERT_TRUE(writeFileBytesAtomic(root / "Materials/Spot.json",
                                   std::span(reinterpret_cast<const uint8_t*>(R"({"shader":"transparent"})"), 24)));
  // The path is given without root and extension. The material is named after its last part.
  auto spot = loadMaterial("Materials/Spot", textures);
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->name, "Spot");
  EXPECT_EQ(spot->shader(), "transparent");
  EXPECT_FALSE(loadMaterial("Materials/None", textures));
}

}  // namespace
