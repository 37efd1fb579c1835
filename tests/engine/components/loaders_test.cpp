// Resource loaders on small files made here: materials with textures, textures, OBJ meshes and
// sound clips, and what a bad file gives.
#include <cmath>
#include <cstring>

#include <gmock/gmock.h>

#include "engine/audio/audio_clip.h"
#include "engine/components/loaders.h"
#include "engine/gfx/image.h"
#include "engine/gfx/material.h"
#include "tests/engine/components/fixture.h"

namespace {

using engine::log::Level;

// Writes small resource files into a fresh folder, loads them through the engine's resource cache
// and checks the objects that come back. Image and sound bytes are made in memory by two helpers,
// while materials and meshes are literal text, so expected numbers can be read off the test. A
// file is written with its extension but loaded by its path without one. Bad files must give null
// together with a logged error that holds the path. The last test points the same cache at the
// project's own content instead.
std::string pngOf(const engine::Image& img) {
  auto bytes = engine::encodePng(img);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

/// A mono 16-bit PCM WAV file of a sine.
std::string wavOf(int sampleRate, int frames, float hz) {
  // Copies the integer's bytes as they lie in memory, which gives the little-endian order of WAV
  // fields on a little-endian host.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  std::string data;
  for (int i = 0; i < frames; ++i) {
    auto s = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / sampleRate));
    // The cast to unsigned keeps the bit pattern of negative samples: -1 is written as two bytes
    // of 0xFF.
    data += u16(static_cast<uint16_t>(s));
  }
  // The RIFF size counts what follows its own eight bytes: 36 bytes of header plus the samples.
  // For 2205 frames the data is 4410 bytes and the field holds 4446. One mono 16-bit frame is two
  // bytes, hence the block size of 2 and a byte rate of twice the sample rate.
  return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
         u32(static_cast<uint32_t>(sampleRate)) + u32(static_cast<uint32_t>(sampleRate * 2)) + u16(2) + u16(16) +
         "data" + u32(static_cast<uint32_t>(data.size())) + data;
}

using LoadersTest = comptest::SceneTest;

TEST_F(LoadersTest, MaterialSharesItsTextureWithTheCache) {
  write("Textures/Dots.png", pngOf(engine::Image::filled(4, 2, 10, 20, 30)));
  write("Materials/Dotted.json", R"({"shader": "lit", "floats": {"_Glossiness": 0.25},
    "textures": {"_MainTex": "Textures/Dots"}, "mainTextureScale": [2, 3], "keywords": ["_EMISSION"]})");
  auto& res = engine_.resources();
  auto m = res.load<engine::Material>("Materials/Dotted");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "Dotted");
  EXPECT_EQ(m->shader(), "lit");
  EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.25f);
  EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->mainTextureScale, (Vec2{2, 3}));
  auto tex = res.load<engine::Texture>("Textures/Dots");
  ASSERT_NE(tex, nullptr);
  // Compares pointers, not pixels, so a material holding its own decoded copy of the same picture
  // would fail.
  EXPECT_EQ(m->mainTexture(), tex) << "one texture object for both";
  EXPECT_EQ(tex->name(), "Dots");
  EXPECT_EQ(tex->resourcePath(), "Textures/Dots");
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->getPixel(0, 0)[2], 30) << "pixels are readable";
  EXPECT_EQ(res.load<engine::Material>("Materials/Dotted"), m) << "cached";
}

TEST_F(LoadersTest, MaterialWithAMissingTextureStillLoads) {
  write("Materials/Bare.json", R"({"shader": "unlit", "textures": {"_MainTex": "Textures/Gone"}})");
  // Must exist before the load, because the error is logged while the material loads.
  engine::log::Capture log;
  auto m = engine_.resources().load<engine::Material>("Materials/Bare");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mainTexture(), nullptr);
  EXPECT_TRUE(log.contains(Level::Error, "Textures/Gone"));
}

TEST_F(LoadersTest, BadFilesLoadAsNullWithAnError) {
  // The files break in different ways: JSON that does not parse, a PNG signature with no valid
  // image after it, a face naming vertex 7 where two exist, a mesh without geometry, and a sound
  // header followed by junk. Sounds/Absent is not written at all, to cover a missing file.
  write("Materials/Broken.json", "{ not json");
  write("Textures/Broken.png", "\x89PNG\r\n\x1a\n truncated");
  write("Meshes/Broken.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
  write("Meshes/Empty.obj", "# nothing\n");
  write("Sounds/Broken.wav", "RIFF....WAVEjunk");
  struct Case {
    const char* path;
    // Hides the resource type, which differs between cases, behind one signature so that they fit
    // one table.
    std::function<bool()> loadsNull;
  } cases[] = {
      {"Materials/Broken", [&] { return !engine_.resources().load<engine::Material>("Materials/Broken"); }},
      {"Textures/Broken", [&] { return !engine_.resources().load<engine::Texture>("Textures/Broken"); }},
      {"Meshes/Broken", [&] { return !engine_.resources().load<engine::Mesh>("Meshes/Broken"); }},
      {"Meshes/Empty", [&] { return !engine_.resources().load<engine::Mesh>("Meshes/Empty"); }},
      {"Sounds/Broken", [&] { return !engine_.resources().load<engine::AudioClip>("Sounds/Broken"); }},
      {"Sounds/Absent", [&] { return !engine_.resources().load<engine::AudioClip>("Sounds/Absent"); }},
  };
  for (auto& c : cases) {
    engine::log::Capture log;
    EXPECT_TRUE(c.loadsNull()) << c.path;
    EXPECT_TRUE(log.contains(Level::Error, c.path)) << c.path;
  }
}

TEST_F(LoadersTest, ObjMeshesShareCornersAndKeepWhatTheFileGives) {
  // A quad as two triangles with uvs and normals, and a polygon that is triangulated.
  write("Meshes/Quad.obj",
        "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\n"
        "f 1/1/1 4/4/1 3/3/1\nf 1/1/1 3/3/1 2/2/1\n");
  write("Meshes/Pent.obj", "v 0 0 0\nv 1 0 0\nv 1.5 1 0\nv 0.5 2 0\nv -0.5 1 0\nf 1 2 3 4 5\n");
  auto quad = engine_.resources().load<engine::Mesh>("Meshes/Quad");
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->name, "Quad");
  EXPECT_EQ(quad->vertexCount(), 4u) << "shared corners are one vertex";
  // Vertices are numbered as the faces first use them: corners 1, 4, 3 become 0, 1, 2, then the
  // second face reuses 0 and 2 and adds corner 2 as 3. So uvs()[1] is the file's fourth uv, (0,
  // 1).
  EXPECT_EQ(quad->triangles(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(quad->uvs()[1], (Vec2{0, 1}));
  EXPECT_EQ(quad->normals()[0], (Vec3{0, 0, -1}));
  EXPECT_EQ(quad->bounds().extents, (Vec3{0.5f, 0.5f, 0}));

  auto pent = engine_.resources().load<engine::Mesh>("Meshes/Pent");
  ASSERT_NE(pent, nullptr);
  // A polygon of five corners splits into 5 - 2 = 3 triangles, which is nine indices.
  EXPECT_EQ(pent->triangles().size(), 9u);
  ASSERT_EQ(pent->normals().size(), 5u) << "computed when the file has none";
  // The polygon lies in the plane z = 0, so its normal runs along z; either sign passes.
  EXPECT_NEAR(std::abs(pent->normals()[0].z), 1.0f, 1e-4f);
}

TEST_F(LoadersTest, SoundClipsDecodeFromWav) {
  write("Sounds/Beep.wav", wavOf(22050, 2205, 440));
  auto clip = engine_.resources().load<engine::AudioClip>("Sounds/Beep");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frames(), 2205);
}

TEST_F(LoadersTest, TheRealContentLoads) {
  engine_.resources().setRoot(std::filesystem::path(SLIME_SOURCE_DIR) / "content/resources");
  auto mesh = engine_.resources().load<engine::Mesh>("Meshes/Beads");
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->vertexCount(), 0u);
  auto m = engine_.resources().load<engine::Material>("Materials/Beads");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->mainTexture(), nullptr);
  EXPECT_NE(engine_.resources().load<engine::AudioClip>("Sounds/Pour"), nullptr);
}

}  // namespace
