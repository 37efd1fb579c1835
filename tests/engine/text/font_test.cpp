/*
 * Checks how font files are found, loaded and arranged into fallback chains. findFontFile turns a
 * name into a path, FontSet::load turns a Desc into either a set or an error text, and the last
 * two tests read the set shared through testFonts(). The search folder set by setFontDirectory
 * outlives the call, so the test that changes it also resets it.
 */
#include "engine/text/font.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/text/icons.h"
#include "text_fixture.h"

namespace engine::text {
namespace {

TEST(Fonts, BuildCopiesTheFontsIntoResources) {
  for (auto name : {kRegularFontFile, kBoldFontFile, kIconFontFile}) {
    auto path = findFontFile(name);
    ASSERT_TRUE(path) << name;
    EXPECT_EQ(path->parent_path(), std::filesystem::path(SLIME_BINARY_DIR) / "resources" / "fonts") << name;
  }
}

TEST(Fonts, OverrideFolderIsSearchedFirstAndAMissingFileIsAClearError) {
  const auto dir = std::filesystem::temp_directory_path() / "slime-font-override";
  std::filesystem::create_directories(dir);
  // The copy gets a name of its own, so finding it can only be due to the override folder.
  std::filesystem::copy_file(*findFontFile(kBoldFontFile), dir / "Other.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  setFontDirectory(dir);
  EXPECT_EQ(findFontFile("Other.ttf"), dir / "Other.ttf");
  // An empty path removes the override; without this, later lookups would still search the
  // temporary folder.
  setFontDirectory({});
  EXPECT_FALSE(findFontFile("Other.ttf"));

  log::Capture capture;
  FontSet::Desc desc;
  desc.bold = "NoSuchFace.ttf";
  auto result = FontSet::load(desc);
  // One missing face fails the whole set, even though regular and icon keep their defaults.
  EXPECT_FALSE(result.fonts);
  EXPECT_NE(result.error.find("NoSuchFace.ttf"), std::string::npos);
  EXPECT_TRUE(capture.contains(log::Level::Error, "Font file not found: NoSuchFace.ttf"));

  std::filesystem::remove_all(dir);
}

TEST(Fonts, GarbageFileIsRejected) {
  // The inner scope closes the stream, so the bytes are on disk before the load below reads them.
  const auto file = std::filesystem::temp_directory_path() / "slime-not-a-font.ttf";
  { std::ofstream(file) << "definitely not a font"; }
  log::Capture capture;
  FontSet::Desc desc;
  desc.regular = file.string();
  EXPECT_FALSE(FontSet::load(desc).fonts);
  EXPECT_FALSE(Font::load("/nonexistent/font.ttf", 16));
  EXPECT_TRUE(capture.contains(log::Level::Error, "/nonexistent/font.ttf"));
  std::filesystem::remove(file);
}

TEST(Fonts, ChainCoversLatinHebrewArabicAndEveryIcon) {
  const auto& chain = testFonts().chain(FontWeight::Regular, 24);
  ASSERT_EQ(chain.size(), 3u);
  for (char32_t c : {U'A', U'\u05D0', U'\u0645', U'\uFEFC', U'\uFFFD', U'\u2026'})
    EXPECT_TRUE(chain[0]->hasGlyph(c)) << std::hex << static_cast<unsigned>(c);
  for (const auto& icon : icons::kAll) EXPECT_TRUE(chain[2]->hasGlyph(icon.codepoint)) << icon.name;
  EXPECT_EQ(icons::byName("settings"), icons::kSettings);
  EXPECT_FALSE(icons::byName("no_such_icon"));
  // Compares addresses, not text: both calls must lead to the same name object, so the bold chain
  // starts with face 1.
  EXPECT_EQ(&testFonts().chain(FontWeight::Bold, 24)[0]->name(), &testFonts().face(1, 24).name());
}

TEST(Fonts, MetricsScaleWithPixelSize) {
  const FontMetrics small = testFonts().face(0, 16).metrics();
  const FontMetrics large = testFonts().face(0, 64).metrics();
  EXPECT_GT(small.ascender, 0);
  EXPECT_LT(small.descender, 0);
  // 64 / 16 gives a factor of 4; the tolerance leaves room for rounded metrics.
  EXPECT_NEAR(large.lineGap / small.lineGap, 4.0f, 0.3f);
}

}  // namespace
}  // namespace engine::text
