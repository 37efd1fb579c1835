/*
 * Checks the expansion of the compact slime source into the built-in lists, from the real source
 * file in the repository. One test compares a fresh expansion with the committed output, another
 * walks the 64 records and looks up on disk the resources they name. The remaining tests edit an
 * in-memory copy of the source and pass it to buildBuiltins, so nothing here writes a file. Paths
 * start from SLIME_SOURCE_DIR, so the tests do not depend on the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/gen/definitions.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json readJson(const fs::path& p) {
  std::ifstream in(p);
  // The last two arguments let bad JSON throw, which fails the calling test, and let the file
  // contain comments.
  return Json::parse(in, nullptr, true, true);
}

const fs::path kRoot = SLIME_SOURCE_DIR;
const fs::path kRes = kRoot / "content/resources";

Json source() { return readJson(kRoot / "content/definitions/builtin-source.json"); }

bool resourceExists(const std::string& path, std::initializer_list<const char*> exts) {
  // Resource names are stored without an extension, so the candidates are tried in turn and the
  // first existing file is enough.
  for (const char* e : exts)
    if (fs::exists(kRes / (path + e))) return true;
  return false;
}

TEST(Builtins, CommittedFileMatchesTheSource) {
  gen::BuiltinResult r = gen::buildBuiltins(source());
  ASSERT_TRUE(r.data) << r.error;
  Json committed = readJson(kRoot / "content/definitions/builtin.json");
  // The ordered result goes through text into the plain json type, so both sides have the same
  // type and member order plays no part in the comparison.
  EXPECT_EQ(Json::parse(r.data->dump()), committed) << "rerun scripts/generate-content.sh";
}

TEST(Builtins, RecordsHaveTheFileMemberFormAndValidReferences) {
  gen::BuiltinResult r = gen::buildBuiltins(source());
  ASSERT_TRUE(r.data) << r.error;
  const auto& d = *r.data;
  std::vector<std::string> members;
  const auto defaults = gen::defaultSlimeData();
  for (auto it = defaults.begin(); it != defaults.end(); ++it) members.push_back(it.key());
  ASSERT_EQ(members.size(), 40u);
  ASSERT_EQ(d["slimeData"].size(), 64u);
  ASSERT_EQ(d["SlimeMaterials"].size(), 64u);
  ASSERT_EQ(d["SlimeSound"].size(), 64u);
  std::set<std::string> kinds;
  for (size_t i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const auto& s = d["slimeData"][i];
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
    // Both key lists come from ordered JSON, so this checks the order of the members as well as
    // their names.
    EXPECT_EQ(keys, members);
    EXPECT_EQ(s["version"], "010500");
    EXPECT_EQ(s["MyTexture"], static_cast<int>(i));
    EXPECT_EQ(s["SoundIndex"], static_cast<int>(i));
    EXPECT_TRUE(resourceExists(d["SlimeMaterials"][i], {".json"}));
    EXPECT_TRUE(resourceExists(d["SlimeSound"][i], {".ogg"}));
    // The default record has fingerRadius 0.2 and velocityDecay 0.7, so a slime whose preset and
    // overrides leave either one alone fails here or on the next line.
    EXPECT_GT(s["fingerRadius"].get<double>(), 0.5);
    EXPECT_LT(s["velocityDecay"].get<double>(), 0.5);
    std::string child = s["childObject"];
    if (!child.empty()) {
      kinds.insert(child);
      EXPECT_TRUE(resourceExists("Meshes/" + child, {".obj"}));
      EXPECT_GT(s["childCount"].get<int>(), 0);
    }
    // childMaterials stays null for a slime without material records, so the type is tested before
    // iterating.
    if (s["childMaterials"].is_array())
      for (const auto& m : s["childMaterials"]) {
        EXPECT_TRUE(resourceExists("Materials/" + m["name"].get<std::string>(), {".json"}));
        EXPECT_TRUE(resourceExists("Textures/" + m["mainTx"].get<std::string>(), {".png", ".jpg"}));
      }
  }
  EXPECT_GE(kinds.size(), 8u);
  // The create flow's bases carry material records to rename, and enough auto colours for them.
  for (int base : {19, 20, 21, 22}) {
    const auto& mats = d["slimeData"][base]["childMaterials"];
    ASSERT_TRUE(mats.is_array());
    EXPECT_GE(mats.size(), 1u);
    EXPECT_GE(d["MyNewColors"].size(), mats.size());
  }
  EXPECT_EQ(d["SlimeLabels"][19], "Classic");
  EXPECT_EQ(d["SlimeLabels"][22], "Milky");
  EXPECT_EQ(d["SlimeMaterials"][63], "Materials/Slime_Photo");
  EXPECT_TRUE(resourceExists("Materials/Spot", {".json"}));
}

TEST(Builtins, StartsFromTheDefaultRecordNotFromZero) {
  Json src = source();
  src["presets"]["bare"] = Json::object();
  src["slimes"][5]["preset"] = "bare";
  // With an empty preset and no "set", applyMembers has nothing to copy and the default values
  // must show through. A "tint" on this entry would still replace ambientLightColor, so the last
  // check relies on entry 5 having none.
  src["slimes"][5].erase("set");
  gen::BuiltinResult r = gen::buildBuiltins(src);
  ASSERT_TRUE(r.data) << r.error;
  const auto& s = (*r.data)["slimeData"][5];
  EXPECT_DOUBLE_EQ(s["velocityDecay"].get<double>(), 0.7);
  EXPECT_DOUBLE_EQ(s["tightnessFactor"].get<double>(), 0.1);
  EXPECT_EQ(s["applyInitialForces"], true);
  EXPECT_DOUBLE_EQ(s["ambientLightColor"]["r"].get<double>(), 1.0);
}

TEST(Builtins, BadSourcesAreRefused) {
  struct Case {
    const char* what;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*edit)(Json&);
    const char* error;
  };
  // Each edit breaks one rule of an otherwise good source, and the last column is a piece of the
  // expected message. A missing light has no message of its own: the lookup throws, and
  // buildBuiltins reports that as "bad source".
  const Case cases[] = {
      {"unknown member", [](Json& s) { s["slimes"][1]["set"] = {{"velocityDecya", 0.1}}; }, "unknown member"},
      {"wrong type", [](Json& s) { s["slimes"][1]["set"] = {{"isStickyBubble", 1.0}}; }, "wrong type"},
      {"unknown kind", [](Json& s) { s["slimes"][0]["children"]["kind"] = "Cubes"; }, "unknown kind"},
      {"unknown body", [](Json& s) { s["slimes"][0]["body"] = "Plaid"; }, "unknown body"},
      {"unknown sound", [](Json& s) { s["slimes"][0]["sound"] = "Boing"; }, "unknown sound"},
      {"too few", [](Json& s) { s["slimes"].erase(63); }, "expected 64"},
      {"duplicate label", [](Json& s) { s["slimes"][2]["label"] = s["slimes"][1]["label"]; }, "duplicate"},
      {"missing light", [](Json& s) { s["slimes"][3]["light"] = "disco"; }, "bad source"},
  };
  for (const auto& c : cases) {
    Json src = source();
    c.edit(src);
    gen::BuiltinResult r = gen::buildBuiltins(src);
    EXPECT_FALSE(r.data) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}

}  // namespace
