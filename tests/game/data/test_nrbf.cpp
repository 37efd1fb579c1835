// The generic stream reader on record kinds slime files do not use, and the fuzz corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "game/data/nrbf/nrbf.h"
#include "game/data/slime_file.h"
#include "game/data/slime_json.h"
#include "tests/game/data/fixtures.h"

using namespace game;
using slm_test::bytes;
using slm_test::readFixture;

namespace {

const nrbf::Value& member(const nrbf::Graph& g, const nrbf::Object& o, std::string_view name) {
  const auto& meta = g.classOf(o);
  for (std::size_t i = 0; i < meta.members.size(); ++i)
    if (meta.members[i].name == name) return g.members(o)[i];
  throw std::runtime_error("no member " + std::string(name));
}

TEST(Nrbf, ReadsEveryObjectRecordKind) {
  const std::string file = readFixture("generic-records.slm");
  auto r = nrbf::read(bytes(file).subspan(SLIME_HEADER_SIZE));
  ASSERT_TRUE(r) << r.error;
  const auto& g = r.graph;
  const auto& root = g.objects[g.root];

  const auto& objs = g.objects[member(g, root, "extraObj").object];
  ASSERT_EQ(objs.kind, nrbf::ObjectKind::Array);
  ASSERT_EQ(objs.length, 3u);
  EXPECT_EQ(g.values[objs.first].i, -7);
  EXPECT_EQ(g.objects[g.values[objs.first + 1].object].text, "inner");
  EXPECT_EQ(g.values[objs.first + 2].kind, nrbf::ValueKind::Null);

  const auto& rect = g.objects[member(g, root, "extraRect").object];
  EXPECT_EQ(rect.arrayType, nrbf::BinaryArrayType::Rectangular);
  EXPECT_EQ(rect.length, 4u);
  EXPECT_EQ(rect.raw.size(), 8u);

  EXPECT_EQ(member(g, root, "extraChar").u, 0xE9u);
  EXPECT_EQ(member(g, root, "extraDec").text, "1.5");

  // The jagged array's element is a forward reference to a later top-level array.
  const auto& jag = g.objects[member(g, root, "extraJag").object];
  const auto& inner = g.objects[g.values[jag.first].object];
  ASSERT_EQ(inner.kind, nrbf::ObjectKind::PrimitiveArray);
  EXPECT_EQ(inner.raw[0], 0xab);

  const auto& sys = g.objects[member(g, root, "extraSys").object];
  EXPECT_TRUE(g.classOf(sys).system);
  EXPECT_EQ(member(g, sys, "v").d, 2.5);

  // The slime layer keeps what it knows and ignores the rest.
  auto slime = ParseSlimeFile(bytes(file));
  ASSERT_TRUE(slime) << slime.error;
  EXPECT_EQ(slime.data->textureHue, 0.125f);
  EXPECT_EQ(slime.data->MyTexture, 42);
}

TEST(Nrbf, ClassRecordsWithoutTypesUseTheKnownMemberTypes) {
  auto r = ParseSlimeFile(bytes(readFixture("untyped-members.slm")));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.data->textureHue, 0.75f);
  EXPECT_EQ(r.data->childObject, "Gems");
  EXPECT_EQ(r.data->ambientLightColor, (SerializableColor{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(r.data->MyTexture, 9);
  // Without the slime types the reader cannot know the raw values and fails cleanly.
  EXPECT_FALSE(nrbf::read(bytes(readFixture("untyped-members.slm")).subspan(SLIME_HEADER_SIZE)));
}

// Every input the fuzzer was seeded with or found worth keeping: a read either fails or gives a
// record that writes and reads back the same.
TEST(Nrbf, FuzzCorpusReadsOrFailsCleanly) {
  const std::filesystem::path corpus = std::string(SLIME_SOURCE_DIR) + "/fuzz/corpus/slime_file";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream f(entry.path(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ++files;
    auto first = ParseSlimeFile(bytes(file));
    if (!first) continue;
    auto second = ParseSlimeFile(bytes(WriteSlimeFile(*first.data)));
    ASSERT_TRUE(second) << second.error;
    EXPECT_EQ(SlimeDataToJson(*second.data), SlimeDataToJson(*first.data));
  }
  EXPECT_GE(files, 5);
}

}  // namespace
