// Slime files: the independent writer's fixtures, our writer's output and malformed streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>

#include "engine/core/log.h"
#include "game/data/nrbf/nrbf.h"
#include "game/data/slime_file.h"
#include "game/data/slime_json.h"
#include "tests/game/data/fixtures.h"

using namespace game;
using slm_test::bytes;
using slm_test::readFixture;

namespace {

// The parameter is a fixture's base name. The tests append ".slm" for the binary file and
// ".expected.json" for the values it must give.
class Fixture : public ::testing::TestWithParam<const char*> {};

// Compares twice, loosest first. The parsed comparison ignores key order and fills `where`, so a
// failure points at a place. The text comparison is the stricter one, but by itself would be hard
// to read when it fails.
TEST_P(Fixture, ReadsToItsExpectedValues) {
  const std::string name = GetParam();
  // The span covers a temporary string that dies at the end of this statement, so the parse result
  // has to own whatever it keeps.
  auto r = ParseSlimeFile(bytes(readFixture(name + ".slm")));
  ASSERT_TRUE(r) << r.error;
  const std::string expectedText = readFixture(name + ".expected.json");
  std::string where;
  EXPECT_TRUE(slm_test::sameJson(nlohmann::json::parse(SlimeDataToJson(*r.data)),
                                 nlohmann::json::parse(expectedText), where))
      << "first difference at " << where;
  // The dump is also the same text, key order and number forms included.
  EXPECT_EQ(SlimeDataToJson(*r.data), expectedText);
}

// Starts from the JSON, not from the fixture's binary file, so the bytes that are parsed here come
// from WriteSlimeFile. The path is JSON, record, file, record, JSON.
TEST_P(Fixture, WriteThenReadGivesTheSameJson) {
  const std::string expected = readFixture(std::string(GetParam()) + ".expected.json");
  auto parsed = SlimeDataFromJson(expected);
  ASSERT_TRUE(parsed) << parsed.error;
  const std::string file = WriteSlimeFile(*parsed.data);
  auto back = ParseSlimeFile(bytes(file));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(SlimeDataToJson(*back.data), expected);
  EXPECT_EQ(*back.data, *parsed.data);
}

// gtest accepts letters, digits and underscores in a parameter name, so hyphens are removed:
// "null-runs" becomes "nullruns". Two fixture names that differ just by hyphens would collide.
INSTANTIATE_TEST_SUITE_P(Slm, Fixture, ::testing::ValuesIn(slm_test::kCases), [](const auto& info) {
  std::string n = info.param;
  n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
  return n;
});

// Shows that two steps shape an old record. Members the stream lacks stay zero or absent, and then
// the after-load rule for 1.4.9 turns the stored light kind into Point. The child scale stays 0 in
// the record; AppliedChildScale turns it into 1 when it is used.
TEST(SlimeFile, OldRecordGetsPointLightAndZeroForMissingMembers) {
  auto r = ParseSlimeFile(bytes(readFixture("old-30.slm")));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.data->version, (FormatVersion{1, 4, 9}));
  EXPECT_EQ(r.data->lightType, LightKind::Point);  // stored as Directional
  EXPECT_FALSE(r.data->childObject.has_value());
  EXPECT_FALSE(r.data->childMaterials.has_value());
  EXPECT_EQ(r.data->childScale, 0.0f);
  EXPECT_EQ(AppliedChildScale(r.data->childScale), 1.0f);
  EXPECT_EQ(r.data->lightColor, SerializableColor{});
}

// Start and end are two different files here. The first holds the record before loading, the
// second what loading makes of it, so the read step in the middle must apply the old version's
// rules to our own output too.
TEST(SlimeFile, OldRecordAsItsWriterHeldItWritesAndReadsToTheExpectedValues) {
  auto held = SlimeDataFromJson(readFixture("old-30.written.json"));
  ASSERT_TRUE(held) << held.error;
  auto back = ParseSlimeFile(bytes(WriteSlimeFile(*held.data)));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(SlimeDataToJson(*back.data), readFixture("old-30.expected.json"));
}

// The round trip is compared as text because NaN is unequal to itself, which would make a
// comparison of the records useless here.
TEST(SlimeFile, ExtremeFloatsSurviveTheJsonForm) {
  SlimeData d = SlimeData::Empty();
  d.textureHue = std::numeric_limits<float>::max();
  d.refractionLevel = std::numeric_limits<float>::quiet_NaN();
  d.lightIntensity = -std::numeric_limits<float>::infinity();
  // The smallest positive float, about 1.4e-45. A conversion that flushes tiny values would turn
  // it into 0.
  d.childScale = std::numeric_limits<float>::denorm_min();
  d.velocityDecay = 0.1f;
  const std::string json = SlimeDataToJson(d);
  auto back = SlimeDataFromJson(json);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(SlimeDataToJson(*back.data), json);
  EXPECT_EQ(back.data->textureHue, std::numeric_limits<float>::max());
  // 1e39 is above the largest float, about 3.4e38. It must be refused, not turned into infinity.
  EXPECT_FALSE(SlimeDataFromJson(R"({"textureHue": 1e39})"));
  EXPECT_FALSE(SlimeDataFromJson(R"({"MyTexture": 1.5})"));
  EXPECT_FALSE(SlimeDataFromJson("{"));
}

TEST(SlimeFile, HeaderBytes) {
  const std::string file = WriteSlimeFile(SlimeData{});
  const uint8_t expected[] = {0x09, 0x08, 0x00, 0x01, 0x06, 0x07, 0x00, 0x02, 0x01, 0x05, 0x00};
  ASSERT_GE(file.size(), sizeof expected);
  EXPECT_EQ(0, std::memcmp(file.data(), expected, sizeof expected));
  // Reading a file whose header says something else changes nothing for later writes.
  std::string odd = readFixture("typical.slm");
  // Bytes 0 and 8 lie inside the eleven-byte header. The file must still parse, so the reader may
  // not insist on the values our writer puts there.
  odd[0] = 0x7f;
  odd[8] = 9;
  ASSERT_TRUE(ParseSlimeFile(bytes(odd)));
  EXPECT_EQ(WriteSlimeFile(SlimeData{}).substr(0, 11), file.substr(0, 11));
}

// The record kinds of a listing, in order, from a fixture's records.txt or our own listing.
std::vector<std::string> kindsOf(const std::string& listing) {
  // The word boundaries on both ends force a whole-word match, so ObjectNull cannot match inside
  // ObjectNullMultiple256, whichever alternative is tried first. The object is static because
  // building a regex is slow.
  static const std::regex kind(
      "\\b(SerializationHeaderRecord|BinaryLibrary|ClassWithMembersAndTypes|ClassWithMembers|ClassWithId|"
      "BinaryObjectString|BinaryArray|ArraySinglePrimitive|ArraySingleObject|ArraySingleString|"
      "MemberReference|"
      "ObjectNullMultiple256|ObjectNullMultiple|ObjectNull|MessageEnd)\\b");
  std::vector<std::string> kinds;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    // Text from the summary on is left out, since a kind named there would be counted as one more
    // record.
    if (line.find("summary:") != std::string::npos) break;
    std::smatch m;
    // Takes the first kind on a line, so a line adds at most one entry. The match points into
    // `line`, and the entry is copied out before the next getline overwrites it.
    if (std::regex_search(line, m, kind)) kinds.push_back(m[1]);
  }
  return kinds;
}

// Lists the records of our own file and sends the text through kindsOf, so both sides of a
// comparison are reduced by the same rule. It uses EXPECT_TRUE because gtest's ASSERT macros need
// a function that returns void.
std::vector<std::string> ourKinds(const std::string& file) {
  std::vector<nrbf::RecordLine> lines;
  // The NRBF stream begins after the file's own header, which the record lister does not know.
  auto r = nrbf::listRecords(bytes(file).subspan(SLIME_HEADER_SIZE), lines);
  EXPECT_TRUE(r) << r.error;
  std::string text;
  for (const auto& l : lines) text += l.text + "\n";
  return kindsOf(text);
}

TEST(SlimeFile, WritingOrderMatchesTheIndependentWriter) {
  // null-runs shares one version array, as our writer does: the same records in the same order.
  auto nullRuns = SlimeDataFromJson(readFixture("null-runs.expected.json"));
  ASSERT_TRUE(nullRuns);
  EXPECT_EQ(ourKinds(WriteSlimeFile(*nullRuns.data)), kindsOf(readFixture("null-runs.records.txt")));

  // typical gives each material its own version array; ours references the root's one.
  auto typical = SlimeDataFromJson(readFixture("typical.expected.json"));
  ASSERT_TRUE(typical);
  auto theirs = kindsOf(readFixture("typical.records.txt"));
  // Three entries are needed for the `end() - 3` below to be valid.
  ASSERT_GE(theirs.size(), 3u);
  ASSERT_EQ(theirs[theirs.size() - 2], "ArraySinglePrimitive");
  // Drops the two entries before the last and keeps the last, the end of the message. With ten
  // entries, indexes 7 and 8 go and index 9 stays.
  theirs.erase(theirs.end() - 3, theirs.end() - 1);
  EXPECT_EQ(ourKinds(WriteSlimeFile(*typical.data)), theirs);
}

TEST(SlimeFile, OneVersionArrayForEveryRecordOfTheSameVersion) {
  auto typical = SlimeDataFromJson(readFixture("typical.expected.json"));
  ASSERT_TRUE(typical);
  const std::string file = WriteSlimeFile(*typical.data);
  auto g = nrbf::read(bytes(file).subspan(SLIME_HEADER_SIZE));
  ASSERT_TRUE(g) << g.error;
  int arrays = 0;
  // Adds 1 for a match. Primitive arrays of any purpose are counted, so a total of 1 also means
  // that this fixture holds no other byte data.
  for (const auto& o : g.graph.objects) arrays += o.kind == nrbf::ObjectKind::PrimitiveArray;
  EXPECT_EQ(arrays, 1);
  // Nested value records carry negative ids, objects positive ones.
  for (const auto& o : g.graph.objects) {
    // Value records are recognised by size: a colour or a quaternion has four members, a vector
    // three. An ordinary class with four members or fewer would be mistaken for one here.
    const bool valueRecord = o.kind == nrbf::ObjectKind::Class && g.graph.classOf(o).members.size() <= 4;
    EXPECT_EQ(o.id < 0, valueRecord) << o.id;
  }
}

// Puts absent materials at both ends of the list, so that null runs before and after a real
// element are both written and counted correctly.
TEST(SlimeFile, ByteArraysAndAbsentValuesRoundTrip) {
  SlimeData d = SlimeData::Empty();
  MaterialData m;
  m.name = "Photo";
  m.mainTx = "__user";
  // Holds a 0 and a 255, so neither a terminator nor a signed byte may disturb the array. In JSON
  // the bytes become hex pairs: 'P' is 50, 'N' is 4e, 'G' is 47.
  m.userTexturePng = std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 255};
  m.version = CURRENT_VERSION;
  d.version = CURRENT_VERSION;
  d.childMaterials = std::vector<std::optional<MaterialData>>{std::nullopt, m, std::nullopt};
  d.slimeMat2 = m;
  // Present but empty, which must come back as an empty string and not as an absent value.
  d.childObject = "";
  auto back = ParseSlimeFile(bytes(WriteSlimeFile(d)));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.data, d);
  EXPECT_NE(SlimeDataToJson(d).find("\"userTexturePng\": \"89504e4700ff\""), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Streams built by hand.

struct Raw {
  // The stream alone. file() puts the eleven header bytes in front.
  std::string s;
  Raw& u8(uint8_t v) { return s.push_back(static_cast<char>(v)), *this; }
  Raw& i32(int32_t v) {
    // Little-endian, lowest byte first: 1 becomes 01 00 00 00. The value is shifted as unsigned,
    // so -1 gives four ff bytes.
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Raw& f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return i32(static_cast<int32_t>(b));
  }
  // Writes the length as one byte. The format keeps seven bits of length per byte, so this works
  // for texts shorter than 128 bytes.
  Raw& str(std::string_view t) {
    u8(static_cast<uint8_t>(t.size()));
    s += t;
    return *this;
  }
  // Record type 0, then the root's object id, the header id, major version 1 and minor version 0.
  Raw& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  // The length 11 is needed because the literal contains zero bytes; without it the string would
  // end after two bytes.
  std::string file() const { return std::string("\x09\x08\x00\x01\x06\x07\x00\x02\x01\x05\x00", 11) + s; }
};

using nrbf::BinaryType;
using nrbf::PrimitiveType;

// A SlimeData whose class record has the given members, each followed by its raw value.
std::string slimeWith(std::span<const nrbf::MemberDef> members,
                      const std::function<void(nrbf::Writer&)>& values) {
  std::string out("\x09\x08\x00\x01\x06\x07\x00\x02\x01\x05\x00", 11);
  // The writer appends to `out`, so the file header has to be there first.
  nrbf::Writer w(out);
  w.header(1, -1);
  w.library(2, "Lib");
  static nrbf::ClassDef def;
  // The definition holds a span, not a copy, so the caller's member array must live until this
  // function returns.
  def = {"SlimeData", 2, members};
  // Id 1 is the root named in the header, and 2 is the library declared just above. A reference to
  // 1 inside `values` therefore points back at the SlimeData itself.
  w.classRecord(1, def);
  // The callback must write the values in the order of `members`. Untyped by name in the stream,
  // they are told apart by position.
  values(w);
  w.messageEnd();
  return out;
}

TEST(SlimeFile, MembersAreMatchedByNameInAnyOrder) {
  const nrbf::MemberDef members[] = {
      {"childScale", BinaryType::Primitive, PrimitiveType::Single},
      {"bogus", BinaryType::Primitive, PrimitiveType::Int32},
      {"textureHue", BinaryType::Primitive, PrimitiveType::Single},
      {"childObject", BinaryType::String},
  };
  auto file = slimeWith(members, [](nrbf::Writer& w) {
    w.single(2.5f);
    // The value of the unknown member. The reader has to consume its four bytes although it has no
    // place for them, or textureHue would be read from the bits of 77.
    w.int32(77);
    w.single(0.25f);
    w.string(5, "Stars");
  });
  auto r = ParseSlimeFile(bytes(file));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.data->childScale, 2.5f);
  EXPECT_EQ(r.data->textureHue, 0.25f);
  EXPECT_EQ(r.data->childObject, "Stars");
  // Members the stream lacks keep zero values, not the default constructor's.
  EXPECT_FALSE(r.data->version.has_value());
  // The default constructor gives 0.2 here, so 0 tells the two starting points apart.
  EXPECT_EQ(r.data->fingerRadius, 0.0f);
  EXPECT_FALSE(r.data->isFixedDuringSwipe);
  EXPECT_EQ(AppliedDecayDuration(r.data->movementSoundDecayDuration), 0.8f);
}

// `name` labels a failure, `file` is the complete input, and `reason` is a piece of text the
// logged error must contain. Rewording an error message therefore means changing the case too.
struct BadCase {
  const char* name;
  std::string file;
  const char* reason;
};

// Builds inputs in three ways: by cutting or editing a good fixture, by writing records byte by
// byte with Raw, and by giving slimeWith unsuitable members or values.
std::vector<BadCase> badCases() {
  std::vector<BadCase> cases;
  const std::string typical = readFixture("typical.slm");
  cases.push_back({"empty", "", "fewer than the 11-byte header"});
  cases.push_back({"ten bytes", typical.substr(0, 10), "fewer than the 11-byte header"});
  cases.push_back({"header only", typical.substr(0, 11), "stream ends early"});
  // The fixture must be longer than 900 bytes. substr would otherwise return the whole file, which
  // parses.
  cases.push_back({"cut in the middle", typical.substr(0, 900), "stream ends early"});
  // The last byte is the whole MessageEnd record, so everything but the end mark is present.
  cases.push_back({"no message end", typical.substr(0, typical.size() - 1), "stream ends early"});
  {
    std::string s = typical;
    // Index 11 is the first byte after the file header, where the stream's first record type
    // stands.
    s[11] = 5;
    cases.push_back({"no stream header", s, "does not start with a SerializationHeaderRecord"});
  }
  {
    Raw r;
    // Type 6 is a string record and 11 ends the message. The root id resolves, but to a string.
    r.header(7).u8(6).i32(7).str("just text").u8(11);
    cases.push_back({"root is a string", r.file(), "not a SlimeData"});
  }
  {
    Raw r;
    // A class record with zero members, so the library id follows the count directly.
    r.header().u8(5).i32(1).str("MaterialData").i32(0).i32(2).u8(11);
    cases.push_back({"root is another class", r.file(), "not a SlimeData"});
  }
  {
    Raw r;
    r.header(3).u8(11);
    cases.push_back({"root never comes", r.file(), "root object id 3"});
  }
  {
    const nrbf::MemberDef m[] = {{"textureHue", BinaryType::Primitive, PrimitiveType::Int32}};
    // The stream agrees with itself: it declares an Int32 and stores one. The clash is with the
    // type SlimeData expects.
    cases.push_back({"primitive of the wrong type", slimeWith(m, [](nrbf::Writer& w) { w.int32(1); }),
                     "member 'textureHue' of 'SlimeData' is a Int32, expected a Single"});
  }
  {
    const nrbf::MemberDef m[] = {{"childObject", BinaryType::Object}};
    // A member declared as Object could lawfully hold a string, so the check must look at the
    // value it refers to. Here that is the root, a class.
    cases.push_back({"class where a string belongs", slimeWith(m, [](nrbf::Writer& w) { w.reference(1); }),
                     "member 'childObject'"});
  }
  {
    const nrbf::MemberDef m[] = {{"version", BinaryType::PrimitiveArray, PrimitiveType::Byte}};
    // References may point forward in this format, so an unknown id can be reported only once the
    // stream has been read.
    cases.push_back({"dangling reference", slimeWith(m, [](nrbf::Writer& w) { w.reference(99); }),
                     "reference to object id 99, which the stream never defines"});
  }
  {
    const nrbf::MemberDef m[] = {{"slimeMat1", BinaryType::Class, PrimitiveType::None, "MaterialData", 2}};
    // The target is also of the wrong class, but the cycle is what must be reported.
    cases.push_back({"reference cycle to the root", slimeWith(m, [](nrbf::Writer& w) { w.reference(1); }),
                     "reference cycle through object id 1"});
  }
  {
    const nrbf::MemberDef m[] = {{"childMaterials", BinaryType::Object}};
    cases.push_back({"array holding itself",
                     slimeWith(m,
                               [](nrbf::Writer& w) {
                                 // An array with id 5 and one element, which is the array itself.
                                 w.classArray(5, 1, "MaterialData", 2);
                                 w.reference(5);
                               }),
                     "reference cycle through object id 5"});
  }
  {
    // One material with a long name, used by thousands of array elements.
    const nrbf::MemberDef m[] = {{"childMaterials", BinaryType::Object}};
    // Static, because the lambda below uses the definition without capturing it.
    static const nrbf::MemberDef nameOnly[] = {{"name", BinaryType::String}};
    static const nrbf::ClassDef material{"MaterialData", 2, nameOnly};
    cases.push_back({"one long string shared by many materials",
                     slimeWith(m,
                               [](nrbf::Writer& w) {
                                 w.classArray(5, 4000, "MaterialData", 2);
                                 w.classRecord(6, material);
                                 w.string(7, std::string(100000, 'x'));
                                 // Starts at 1 because the material record is element 0. The
                                 // references take 5 bytes apiece, so the file stays near 120 kB,
                                 // while separate copies of the name would need 4000 * 100000
                                 // bytes, or 400 MB. The count stays under the limit of 4096, so
                                 // the memory check is the one that must act.
                                 for (int i = 1; i < 4000; ++i) w.reference(6);
                               }),
                     "more memory than the file can justify"});
  }
  {
    const nrbf::MemberDef m[] = {{"version", BinaryType::PrimitiveArray, PrimitiveType::Byte}};
    const uint8_t two[] = {1, 5};
    cases.push_back({"short version", slimeWith(m, [&](nrbf::Writer& w) { w.byteArray(3, two); }),
                     "holds 2 bytes, expected 3"});
  }
  {
    const nrbf::MemberDef m[] = {{"childObject", BinaryType::String}, {"childScale", BinaryType::String}};
    cases.push_back({"duplicate ids",
                     slimeWith(m,
                               [](nrbf::Writer& w) {
                                 w.string(4, "a");
                                 w.string(4, "b");
                               }),
                     "object id 4 is defined twice"});
  }
  {
    const nrbf::MemberDef m[] = {{"childMaterials", BinaryType::Object}};
    cases.push_back({"too many materials",
                     slimeWith(m,
                               [](nrbf::Writer& w) {
                                 w.classArray(5, 5000, "MaterialData", 2);
                                 // The run fills the array exactly, leaving its length as the sole
                                 // objection. A null run takes a few bytes whatever its count, so
                                 // file size says nothing about the array's size.
                                 w.nulls(5000);
                               }),
                     "more than 4096"});
    cases.push_back({"null run past the end",
                     slimeWith(m,
                               [](nrbf::Writer& w) {
                                 w.classArray(5, 3, "MaterialData", 2);
                                 w.nulls(4);
                               }),
                     "overflows an array of 3"});
  }
  {
    Raw r;
    r.header().u8(12).i32(2).str("Lib");
    r.u8(5).i32(1).str("SlimeData").i32(1).str("childObject").u8(1).i32(2);
    // Type 13 is a run of nulls with a one-byte count. It stands where the single value of
    // childObject belongs, and a run of 2 has no meaning there.
    r.u8(13).u8(2).u8(11);
    cases.push_back({"null run outside an array", r.file(), "outside an array"});
  }
  {
    Raw r;
    r.header().u8(21).i32(0);
    cases.push_back({"remote method call", r.file(), "remote method record MethodCall is not supported"});
    Raw q;
    q.header().u8(22).i32(0);
    cases.push_back({"remote method return", q.file(), "remote method record MethodReturn is not supported"});
  }
  {
    Raw r;
    // Type 1 borrows its layout from an earlier class record, named by the second number. No
    // record with id 42 came before.
    r.header().u8(1).i32(1).i32(42);
    cases.push_back({"class id never described", r.file(), "metadata id 42"});
  }
  {
    Raw r;
    // Lengths carry seven bits per byte, so a fifth byte has room for three more bits in a 31-bit
    // length, at most 07. 0f goes past that.
    r.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x0f);
    cases.push_back({"string longer than the format allows", r.file(), "malformed string length"});
    Raw q;
    // These four bytes decode to 2^24 - 1, or 16777215. Just two bytes follow, so the limit must
    // be checked before the remaining size to give this message.
    q.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0x07).str("x");
    cases.push_back({"string longer than the limit", q.file(), "exceeds the limit"});
  }
  {
    Raw r;
    // Claims 16777215 bytes and supplies none.
    r.header().u8(15).i32(3).i32(0x00ffffff).u8(2);
    cases.push_back({"byte array longer than the file", r.file(), "stream ends early"});
    Raw q;
    q.header().u8(16).i32(3).i32(-1);
    cases.push_back({"negative array length", q.file(), "negative array length"});
    Raw p;
    // Three dimensions of 4096 make 2^36 elements. A 32-bit product would wrap to 0 and let the
    // array pass.
    p.header().u8(7).i32(3).u8(2).i32(3).i32(4096).i32(4096).i32(4096).u8(2);
    cases.push_back({"rectangular array too large", p.file(), "array of more than"});
  }
  {
    Raw r;
    r.header().u8(5).i32(1).str("SlimeData").i32(0x40000000);
    cases.push_back({"member count too large", r.file(), "declares 1073741824 members"});
  }
  {
    Raw r;
    r.header();
    // The single element of an array is the next array, so the depth grows by one per round until
    // the nesting limit stops it.
    for (int i = 0; i < 100; ++i) r.u8(16).i32(10 + i).i32(1);
    cases.push_back({"arrays nested too deep", r.file(), "nested deeper than"});
  }
  {
    Raw r;
    r.header().u8(200);
    cases.push_back({"unknown record", r.file(), "unexpected Unknown record (type 200)"});
    Raw q;
    // A typed primitive may stand as a value inside an object or array, but not as a record of its
    // own.
    q.header().u8(8).u8(2).u8(0);
    cases.push_back({"primitive between objects", q.file(), "unexpected MemberPrimitiveTyped"});
  }
  return cases;
}

TEST(SlimeFile, MalformedStreamsFailWithAnErrorNamingTheFile) {
  for (const auto& c : badCases()) {
    SCOPED_TRACE(c.name);
    // Created anew per case, so a line logged by an earlier case cannot satisfy the checks of this
    // one.
    engine::log::Capture log;
    EXPECT_FALSE(ReadSlimeFile(bytes(c.file), "bad.slm").has_value());
    EXPECT_TRUE(log.contains(engine::log::Level::Error, "Unable to read slime file 'bad.slm'"));
    EXPECT_TRUE(log.contains(engine::log::Level::Error, c.reason))
        << (log.lines().empty() ? std::string("no line") : log.lines().back().text);
  }
}

TEST(SlimeFile, EveryTruncationOfAFixtureFails) {
  for (const char* name : slm_test::kCases) {
    const std::string file = readFixture(std::string(name) + ".slm");
    // Tries the lengths from 0 to one byte short of the file. The end mark comes last, so no
    // shorter prefix is a complete stream. ASSERT stops at the first prefix that parses.
    for (std::size_t n = 0; n < file.size(); ++n)
      ASSERT_FALSE(ParseSlimeFile(bytes(file.substr(0, n)))) << name << " cut at " << n;
  }
}

}  // namespace
