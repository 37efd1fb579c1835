/*
 * Renders the first built-in slime three times and compares the pictures, to show that both the
 * objects and the body texture reach the preview. The calls share size, object and seed arguments
 * except for the one thing under test, so a pixel difference comes from that change. It reads the
 * committed definitions and resources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/gen/preview.h"

namespace {

TEST(Preview, ShowsTheTextureAndTheEmbeddedObjects) {
  const std::filesystem::path root = SLIME_SOURCE_DIR;
  std::ifstream in(root / "content/definitions/builtin.json");
  nlohmann::json d = nlohmann::json::parse(in);
  const auto& def = d["slimeData"][0];
  // Without a child object the first two pictures would have the same input and the comparison
  // would prove nothing.
  ASSERT_FALSE(def["childObject"].get<std::string>().empty());
  std::string res = (root / "content/resources").string();
  engine::Image with = gen::previewSlime(def, d["SlimeMaterials"][0], res, 64, 128, 7);
  nlohmann::json bare = def;
  bare["childObject"] = "";
  engine::Image without = gen::previewSlime(bare, d["SlimeMaterials"][0], res, 64, 128, 7);
  engine::Image missing = gen::previewSlime(def, "Materials/NoSuchMaterial", res, 64, 128, 7);
  ASSERT_EQ(with.pixels.size(), without.pixels.size());
  EXPECT_NE(with.pixels, without.pixels) << "objects are drawn";
  EXPECT_NE(without.pixels, missing.pixels) << "the texture is drawn";
  EXPECT_EQ(missing.at(10, 10)[0], 40) << "a missing material leaves the background";
}

}  // namespace
