// Material records against live materials and the content's resource materials.
#include "game/play/material_apply.h"

#include <gtest/gtest.h>

#include "engine/components/loaders.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"

namespace game {
namespace {

struct MaterialFixture : ::testing::Test {
  // Joined by the preprocessor, so SLIME_SOURCE_DIR must be a string literal. The tests read the
  // project's real content, and names such as "Glitter" and "Beads" must exist there.
  engine::Resources res{SLIME_SOURCE_DIR "/content/resources"};
  // Without the registered loaders, `res` could not turn a file into a material or a texture, so
  // this comes before each test body.
  void SetUp() override { engine::registerResourceLoaders(res); }
};

std::shared_ptr<engine::Texture> Tex(const std::string& name, uint8_t red = 200) {
  engine::Image img;
  img.width = img.height = 2;
  // 2 * 2 pixels of 4 bytes make 16. The value fills all channels, alpha included, not just red.
  img.pixels.assign(16, red);
  return engine::Texture::fromImage(std::move(img), name);
}

// The numbers differ from property to property, so two that were swapped during capture would show
// up.
TEST_F(MaterialFixture, CaptureReadsEveryPropertyAndLogsTheMaterial) {
  engine::Material m("lit");
  m.name = "Beads (Instance)";
  m.setColor({0.1f, 0.2f, 0.3f, 0.4f});
  m.setMainTexture(Tex("Beads"));
  m.setTexture("_BumpMap", Tex("BeadsNormal"));
  m.setTexture("_MetallicGlossMap", Tex("BeadsGloss"));
  m.setFloat("_GlossMapScale", 0.7f);
  m.setFloat("_Glossiness", 0.6f);
  m.setFloat("_Metallic", 0.5f);
  m.setFloat("_BumpScale", 0.4f);
  m.mainTextureOffset = {0.25f, 0.5f};
  m.mainTextureScale = {2, 3};
  m.enableKeyword("_EMISSION");
  m.setColor("_EmissionColor", {1, 0.5f, 0, 1});
  engine::log::Capture log;
  const MaterialData d = CaptureMaterialData(&m);
  EXPECT_EQ(d.version, CURRENT_VERSION);
  // The record drops the " (Instance)" suffix so that the name can find the resource again. The
  // log line below keeps it.
  EXPECT_EQ(d.name, "Beads");
  EXPECT_EQ(d.color, (SerializableColor{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(d.mainTx, "Beads");
  EXPECT_EQ(d.normalTx, "BeadsNormal");
  // A texture that was not set is captured as an empty name, not as an absent one.
  EXPECT_EQ(d.detailAlbedoTx, "");
  EXPECT_EQ(d.metallicTx, "BeadsGloss");
  // The field names do not follow the property names: smoothness comes from _GlossMapScale and
  // smoothnessMetallic from _Glossiness.
  EXPECT_EQ(d.smoothness, 0.7f);
  EXPECT_EQ(d.smoothnessMetallic, 0.6f);
  EXPECT_EQ(d.metallic, 0.5f);
  EXPECT_EQ(d.normalScale, 0.4f);
  EXPECT_EQ(d.txOffset, (SerializableVector3{0.25f, 0.5f, 0}));
  EXPECT_EQ(d.txScale, (SerializableVector3{2, 3, 0}));
  EXPECT_TRUE(d.isEmission);
  EXPECT_EQ(d.emissionColor, (SerializableColor{1, 0.5f, 0, 1}));
  // The picture itself is stored for a texture named "__user"; others are recorded by name.
  EXPECT_FALSE(d.userTexturePng);
  EXPECT_TRUE(log.contains(">>>>>>>> lit / Beads (Instance): Color(0.1, 0.2, 0.3, 0.4)"));
}

TEST_F(MaterialFixture, CaptureOfTheParticleShaderTakesItsEmisColorAndAPlayersTextureTravelsAsPng) {
  engine::Material m{std::string(PARTICLE_SHADER)};
  m.name = "Glitter";
  m.setColor({1, 1, 1, 1});
  // Differs from the white main colour set above, so the captured colour shows which of the two
  // was taken.
  m.setColor("_EmisColor", {0.5f, 0.25f, 1, 1});
  m.setMainTexture(Tex("__user", 77));
  const MaterialData d = CaptureMaterialData(&m);
  EXPECT_EQ(d.color, (SerializableColor{0.5f, 0.25f, 1, 1}));
  ASSERT_TRUE(d.userTexturePng);
  const auto back = engine::decodePng(*d.userTexturePng);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 2);
  // PNG is lossless, so the fill value must return exactly.
  EXPECT_EQ(back->pixels[0], 77);

  // Rebuilt, the particle colour becomes the main colour; the picture is not restored.
  MaterialData r = d;
  r.name = "Glitter";
  auto built = GetMaterial(r, res);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->color(), (ColorRGBA{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(built->mainTexture(), nullptr);  // no texture "Textures/__user" among the resources
}

// A null material is accepted input and gives a default record that carries the version. Its empty
// name then makes GetMaterial return null without logging, unlike a name that cannot be found.
TEST_F(MaterialFixture, MissingMaterialCapturesOnlyTheVersionAndRebuildsToNone) {
  const MaterialData d = CaptureMaterialData(nullptr);
  MaterialData expected;
  expected.version = CURRENT_VERSION;
  EXPECT_EQ(d, expected);
  engine::log::Capture log;
  EXPECT_EQ(GetMaterial(d, res), nullptr);
  EXPECT_EQ(log.lines().size(), 0u);  // an empty name is silent
}

TEST_F(MaterialFixture, AMaterialMissingFromTheResourcesIsLoggedAndGivesNone) {
  MaterialData d;
  d.name = "NoSuchMaterial";
  engine::log::Capture log;
  EXPECT_EQ(GetMaterial(d, res), nullptr);
  EXPECT_TRUE(log.contains("Unable to load material: Materials/NoSuchMaterial"));
  d.name = "../Materials/Glitter";  // a player's file may name anything; nothing outside the folder loads
  // If followed, this path would lead to the existing Glitter material. The null result therefore
  // comes from refusing the path, not from a missing file.
  EXPECT_EQ(GetMaterial(d, res), nullptr);
  EXPECT_TRUE(log.contains("Unable to load material: Materials/../Materials/Glitter"));
}

TEST_F(MaterialFixture, RebuildsAreSeparateCopiesAndLeaveTheResourceAlone) {
  MaterialData d;
  d.name = "Glitter";
  d.color = {1, 0, 0, 1};
  d.mainTx = "Glitter";
  d.smoothness = 0.3f;
  d.smoothnessMetallic = 0.2f;
  d.metallic = 0.1f;
  d.normalScale = 0.9f;
  // The 7 in z has no place in a two-part texture offset or scale, so it is lost when the record
  // is applied.
  d.txOffset = {0.5f, 0.25f, 7};
  d.txScale = {2, 2, 7};
  d.isEmission = true;
  d.emissionColor = {0, 1, 0, 1};
  auto a = GetMaterial(d, res);
  auto b = GetMaterial(d, res);
  auto resource = res.load<engine::Material>("Materials/Glitter");
  ASSERT_TRUE(a && b && resource);
  // Compares the pointers: two rebuilds of one record are distinct objects, and neither is the
  // loaded resource.
  EXPECT_NE(a, b);
  EXPECT_NE(a, resource);
  EXPECT_EQ(a->color(), (ColorRGBA{1, 0, 0, 1}));
  ASSERT_TRUE(a->mainTexture());
  EXPECT_EQ(a->mainTexture()->name(), "Glitter");
  // smoothness feeds two properties, _Shininess here and _GlossMapScale on the next line, to suit
  // shaders that read one or the other.
  EXPECT_EQ(a->getFloat("_Shininess"), 0.3f);
  EXPECT_EQ(a->getFloat("_GlossMapScale"), 0.3f);
  EXPECT_EQ(a->getFloat("_Glossiness"), 0.2f);
  EXPECT_EQ(a->getFloat("_Metallic"), 0.1f);
  EXPECT_EQ(a->getFloat("_BumpScale"), 0.9f);
  EXPECT_EQ(a->mainTextureOffset, (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(a->mainTextureScale, (Vec2{2, 2}));
  EXPECT_TRUE(a->isKeywordEnabled("_EMISSION"));
  EXPECT_EQ(a->getColor("_EmissionColor"), (ColorRGBA{0, 1, 0, 1}));

  // Changes one copy to prove that nothing is shared: the other stays red, and the resource keeps
  // its own white.
  a->setColor({0, 0, 1, 1});
  EXPECT_EQ(b->color(), (ColorRGBA{1, 0, 0, 1}));
  EXPECT_EQ(resource->color(), (ColorRGBA{1, 1, 1, 1}));

  // Captured again, the rebuilt material gives the record back.
  MaterialData again = CaptureMaterialData(b.get());
  // Brings the original record in line with what a capture can return: the current version, empty
  // names for textures that were absent, and z = 0.
  d.version = CURRENT_VERSION;
  d.normalTx = d.detailAlbedoTx = d.metallicTx = "";
  d.txOffset.z = d.txScale.z = 0;
  EXPECT_EQ(again, d);
}

// The material starts with a main texture, a detail texture and the detail keyword, so that
// clearing them can be seen. Applying a record replaces earlier state and does not merge with it.
TEST_F(MaterialFixture, TexturesAndKeywords) {
  engine::Material m("lit");
  m.setMainTexture(Tex("Old"));
  m.setTexture("_DetailAlbedoMap", Tex("OldDetail"));
  m.enableKeyword("_DETAIL_MULX2");

  MaterialData d;
  d.mainTx = "NoSuchTexture";
  d.detailAlbedoTx = "NoSuchDetail";
  d.metallicTx = "Beads";
  engine::log::Capture log;
  Apply(d, m, res);
  // Missing names clear the property (and their keyword); a found one sets it (and its keyword).
  EXPECT_EQ(m.mainTexture(), nullptr);
  EXPECT_EQ(m.getTexture("_DetailAlbedoMap"), nullptr);
  EXPECT_FALSE(m.isKeywordEnabled("_DETAIL_MULX2"));
  ASSERT_TRUE(m.getTexture("_MetallicGlossMap"));
  EXPECT_TRUE(m.isKeywordEnabled("_METALLICGLOSSMAP"));
  // The record leaves isEmission at its default, so the keyword stays off.
  EXPECT_FALSE(m.isKeywordEnabled("_EMISSION"));

  // A second capture, so the count below covers just the two calls that follow.
  engine::log::Capture warn;
  SetKeyword(m, "_DETAIL_MULX2", true);
  // The first call finds the keyword off, as Apply left it, and warns. This one finds it on and
  // must stay silent, which gives the count of 1.
  SetKeyword(m, "_DETAIL_MULX2", true);
  EXPECT_TRUE(m.isKeywordEnabled("_DETAIL_MULX2"));
  int warnings = 0;
  for (const auto& l : warn.lines())
    if (l.text == "Keyword was not previously enabled. This will probably not work on a mobile device") ++warnings;
  EXPECT_EQ(warnings, 1);

  // An absent name and an empty one both mean no texture.
  EXPECT_EQ(LoadTexture(std::nullopt, res), nullptr);
  EXPECT_EQ(LoadTexture(std::string(), res), nullptr);
  ASSERT_TRUE(LoadTexture(std::string("Glitter"), res));
}

}  // namespace
}  // namespace game
