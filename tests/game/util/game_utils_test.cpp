/*
 * Checks the GameUtils helpers for text, dates, files, easing and small geometry against exact or
 * near-exact results. Edge inputs sit beside the ordinary ones: a text that cannot be parsed must
 * give an empty optional, and a failed read must give an error string. The file tests work inside
 * a TempFolder, and the reset test first points the engine's folders and services at one. Time
 * zone and reference frame rate are shared by the whole process, so the tests that change them put
 * them back before they end.
 */
#include "game/util/game_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "tests/engine/services/temp_folder.h"

namespace game {
namespace {

using engine::testing::TempFolder;
namespace fs = std::filesystem;

// The name is cut at the first "(" and then trimmed, so "Bead(1)(Clone)" gives "Bead" and an
// unclosed "(x" is cut too. Digits and inner spaces stay, as in "Star 3D".
TEST(GameUtilsText, CleanObjName) {
  const struct { const char* in; const char* out; } cases[] = {
      {"Slime (Clone)", "Slime"}, {"  Slime  ", "Slime"}, {"(Clone)", ""}, {"Bead(1)(Clone)", "Bead"},
      {"Star 3D (Clone)", "Star 3D"}, {"plain", "plain"}, {"", ""}, {" \t(x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GameUtils::CleanObjName(c.in), c.out) << '"' << c.in << '"';
}

TEST(GameUtilsText, DateSerialForm) {
  // A date of no stated kind is stored as its bare tick count, which starts at 0 on 1 January of
  // year 1.
  const DateTime may = DateTime::FromCivil(2018, 5, 1);
  EXPECT_EQ(GameUtils::DateToStr(may), "636607296000000000");
  EXPECT_EQ(GameUtils::StrToDate("636607296000000000"), may);
  EXPECT_EQ(GameUtils::DateToStr(DateTime::FromCivil(1, 1, 1)), "0");

  const DateTime utc = DateTime::FromCivil(2018, 5, 1, 12, 30, 0, DateTimeKind::Utc);
  const std::string utcText = GameUtils::DateToStr(utc);
  // Bit 62 marks a UTC date. The ticks themselves stay below that bit, so OR-ing it in loses
  // nothing.
  EXPECT_EQ(std::stoll(utcText), utc.ticks | (std::int64_t{1} << 62));
  EXPECT_EQ(GameUtils::StrToDate(utcText), utc);

  // A local date is stored as UTC ticks with the top bit set, and comes back as it was.
  const char* oldTz = std::getenv("TZ");
  // The value is copied because the setenv call below may invalidate the pointer that getenv
  // returned.
  const std::string savedTz = oldTz ? oldTz : "";
  ::setenv("TZ", "EST5EDT", 1);
  ::tzset();
  // A January date keeps daylight saving out of the sum: 8:00 EST is 13:00 UTC, exactly 5 hours
  // later.
  const DateTime local = DateTime::FromCivil(2018, 1, 15, 8, 0, 0, DateTimeKind::Local);
  const std::string localText = GameUtils::DateToStr(local);
  EXPECT_LT(std::stoll(localText), 0);
  EXPECT_EQ(GameUtils::StrToDate(localText), local);
  // The mask keeps the low 62 bits, dropping both kind bits, and leaves the UTC ticks: the local
  // ticks plus 5 * 3600 seconds at 10,000,000 ticks each.
  EXPECT_EQ(std::stoll(localText) & ((std::int64_t{1} << 62) - 1), local.ticks + 5 * 3600 * 10'000'000LL);
  if (oldTz) ::setenv("TZ", savedTz.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();

  // The twenty-digit number overflows 64 bits. 3155378976000000000 fits and sets neither kind bit,
  // yet it is refused as well, so ticks have an upper bound of their own.
  for (const char* bad : {"", "abc", "12x", " ", "99999999999999999999", "3155378976000000000", "1.5"})
    EXPECT_FALSE(GameUtils::StrToDate(bad)) << '"' << bad << '"';
  EXPECT_EQ(GameUtils::StrToDate(" 636607296000000000 "), may);
}

TEST(GameUtilsText, Base64) {
  // The backslashes between question marks stop the compiler from reading a trigraph. The last two
  // rows cover "+" and "/", the two symbols in which the URL form of Base64 differs.
  const struct { const char* text; const char* b64; } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"Hi", "SGk="},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "16nXnNeV150="}, {"?\?>", "Pz8+"}, {"?\?\?", "Pz8/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameUtils::Base64Encode(c.text), c.b64);
    EXPECT_EQ(GameUtils::Base64Decode(c.b64), std::optional<std::string>(c.text)) << c.b64;
  }
  EXPECT_EQ(GameUtils::Base64Decode(" SG\nk= "), "Hi") << "white space is skipped";
  // "/" is 63 and "w" is 48, so the bits 111111 110000 yield the single byte 0xFF, which can never
  // occur in UTF-8.
  EXPECT_EQ(GameUtils::Base64Decode("/w=="), "\xEF\xBF\xBD") << "bytes that are not UTF-8 become U+FFFD";
  // Padding must be present, at the end and of the right length, nothing may follow it, and the
  // URL symbols "_" and "-" are refused.
  for (const char* bad : {"SGk", "S=Gk", "SG!k", "====", "Zg===", "SGk=SGk=", "Pz8_", "Pz8-"})
    EXPECT_FALSE(GameUtils::Base64Decode(bad)) << bad;
}

TEST(GameUtilsText, FileUrlToPathAndAddress) {
  EXPECT_EQ(GameUtils::FileUrlToPath("file:///data/x"), "/data/x");
  EXPECT_EQ(GameUtils::FileUrlToPath("file:rel/x"), "rel/x");
  EXPECT_EQ(GameUtils::FileUrlToPath("File:///data/x"), "File:///data/x");
  EXPECT_EQ(GameUtils::FileUrlToPath("/data/x"), "/data/x");
  EXPECT_EQ(GameUtils::FileAddress("/abs/SlimeList.txt"), "File:///abs/SlimeList.txt");
  EXPECT_EQ(GameUtils::FileAddress("jar:file:///app.apk!/assets/x"), "jar:file:///app.apk!/assets/x");
  EXPECT_EQ(GameUtils::FileAddress("File:///a"), "File:///a");
}

TEST(GameUtilsFiles, ReadFromFile) {
  TempFolder dir;
  ASSERT_TRUE(engine::writeFileAtomic(dir / "list.txt", "\xEF\xBB\xBFline"));
  UrlLoadResult ok = GameUtils::ReadFromFile((dir / "list.txt").string());
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.bytes, "\xEF\xBB\xBFline");
  // The byte order mark stays in bytes and is dropped only by text().
  EXPECT_EQ(ok.text(), "line");
  EXPECT_EQ(GameUtils::ReadFromFile("File://" + (dir / "list.txt").string()).bytes, ok.bytes);
  UrlLoadResult missing = GameUtils::ReadFromFile((dir / "absent.jpg").string());
  EXPECT_NE(missing.error, "");
  EXPECT_EQ(missing.bytes, "");
  EXPECT_NE(GameUtils::ReadFromFile("jar:file:///x.apk!/a").error, "");
}

TEST(GameUtilsFiles, GetFileListListsOncePerPatternThenSorts) {
  TempFolder dir;
  for (const char* name : {"b.slm", "a.slm", "c.txt"}) ASSERT_TRUE(engine::writeFileAtomic(dir / name, "x"));
  ASSERT_TRUE(engine::ensureFolder(dir / "sub.slm"));
  // A space follows each name, the last one included, hence the trailing space in the expected
  // strings.
  auto names = [](const std::vector<std::string>& list) {
    std::string out;
    for (const auto& p : list) out += fs::path(p).filename().string() + " ";
    return out;
  };
  // Both .slm files match both patterns and are listed twice, while the folder sub.slm is left out
  // although its name matches. Order 1 sorts ascending and 0 descending.
  EXPECT_EQ(names(GameUtils::GetFileList(dir.path(), {"slm", ""}, 1)), "a.slm a.slm b.slm b.slm c.txt ");
  EXPECT_EQ(names(GameUtils::GetFileList(dir.path(), {"slm", ""}, 0)), "c.txt b.slm b.slm a.slm a.slm ");
  // Order 7 does not sort. Only the first entry is checked, because the order of the two .slm
  // files is up to the file system.
  auto unsorted = GameUtils::GetFileList(dir.path(), {"txt", "slm"}, 7);
  ASSERT_EQ(unsorted.size(), 3u);
  EXPECT_EQ(unsorted[0], (dir / "c.txt").string()) << "full paths, in pattern order";
  EXPECT_TRUE(GameUtils::GetFileList(dir / "missing", {"slm"}, 1).empty());
}

TEST(GameUtilsFiles, ResetAppWipesOurDataOnly) {
  TempFolder root;
  const fs::path data = root / "data";
  engine::FoldersResult r = engine::resolveFolders({.dataDir = data});
  ASSERT_TRUE(r) << r.error;
  // ResetApp takes no arguments, so the folders and the file services must be in place before it
  // runs.
  engine::setFolders(*r.folders);
  ASSERT_TRUE(engine::installFileServices(data));
  engine::services().preferences().setInt("credits", 500);
  ASSERT_TRUE(engine::ensureFolder(data / "Slimes"));
  ASSERT_TRUE(engine::writeFileAtomic(data / "Slimes" / "a.slm", "x"));
  ASSERT_TRUE(engine::writeFileAtomic(data / "loose.txt", "x"));
  ASSERT_TRUE(engine::writeFileAtomic(r.folders->temp / "scratch", "x"));
  ASSERT_TRUE(engine::ensureFolder(root / "tmp"));
  ASSERT_TRUE(engine::writeFileAtomic(root / "tmp" / "someone-else", "x"));

  // The capture has to exist before the call to catch its warning.
  engine::log::Capture capture;
  GameUtils::ResetApp();
  EXPECT_TRUE(capture.contains(engine::log::Level::Warning, "Deleting everything from: " + data.string()));
  EXPECT_FALSE(engine::services().preferences().hasKey("credits"));
  EXPECT_FALSE(fs::exists(data / "Slimes"));
  EXPECT_FALSE(fs::exists(data / "loose.txt"));
  EXPECT_TRUE(fs::is_directory(r.folders->temp));
  EXPECT_FALSE(fs::exists(r.folders->temp / "scratch"));
  EXPECT_TRUE(fs::exists(root / "tmp" / "someone-else")) << "the shared tmp beside the data folder is left alone";

  // The store still works after the wipe and keeps what is set later.
  engine::services().preferences().setInt("Policy", 1);
  // The live services are put back to their defaults first, so the checks below read what
  // prefs.sqlite holds on disk.
  engine::services().resetToDefaults();
  auto reopened = engine::Preferences::open(data / "prefs.sqlite");
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_EQ(reopened.store->getInt("Policy"), 1);
  EXPECT_FALSE(reopened.store->hasKey("credits"));
}

TEST(GameUtilsMath, EaseSigmoid) {
  EXPECT_NEAR(GameUtils::EaseSigmoid(0.5f, 10, 0.5f), 0.5f, 1e-6f);
  // The curve must meet 0 and 1 at its ends even when the centre lies outside that range.
  for (float c : {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f})
    for (float s : {1.0f, 10.0f}) {
      EXPECT_NEAR(GameUtils::EaseSigmoid(0, s, c), 0.0f, 1e-6f) << s << " " << c;
      EXPECT_NEAR(GameUtils::EaseSigmoid(1, s, c), 1.0f, 1e-6f) << s << " " << c;
    }
  EXPECT_LT(GameUtils::EaseSigmoid(0.25f, 10, 0.5f), 0.25f) << "slow start below the centre";
  EXPECT_EQ(GameUtils::EaseSigmoid(0.3f, 0, 0.5f), 0.3f) << "a flat curve is linear, not NaN";
  // A logistic curve this steep with its centre at 5 is 0 in float at both ends, so scaling by
  // their difference would divide by zero. The input comes back instead.
  EXPECT_EQ(GameUtils::EaseSigmoid(0.3f, 1000, 5.0f), 0.3f);
}

TEST(GameUtilsMath, StandardizeAngle) {
  // Results lie in [0, 360). For -1e-8 adding 360 would round to 360 itself in float, so 0 is
  // expected.
  const struct { float in, out; } cases[] = {
      {-30, 330}, {720, 0}, {360, 0}, {0, 0}, {359.5f, 359.5f}, {-720, 0}, {-1e-8f, 0}, {1e9f, std::fmod(1e9f, 360.0f)},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GameUtils::StandardizeAngle(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(GameUtils::StandardizeAngle(INFINITY))) << "and does not loop forever";
  // At this size a float does not change when 360 is added, so repeated adding would never end.
  EXPECT_GE(GameUtils::StandardizeAngle(-1e30f), 0.0f);
}

TEST(GameUtilsMath, LerpTimeFactor) {
  EXPECT_FLOAT_EQ(GameUtils::LerpTimeFactor(0.8f, 40, 1.0f / 40), 0.8f);
  // Half the frame time takes the square root of what remains: 0.2 becomes about 0.447. Two such
  // steps leave 0.2 again, the same as one step of 0.8.
  EXPECT_NEAR(GameUtils::LerpTimeFactor(0.8f, 40, 1.0f / 80), 1 - std::sqrt(0.2f), 1e-6f);
  EXPECT_EQ(GameUtils::LerpTimeFactor(0.8f, 40, 0), 0.0f);
  EXPECT_EQ(GameUtils::LerpTimeFactor(1, 40, 123), 1.0f);
  EXPECT_EQ(GameUtils::LerpTimeFactor(0, 40, 123), 0.0f);
  const float saved = GameUtils::referenceFPS;
  GameUtils::referenceFPS = 40;
  GameUtils::SetFrameDurationSource([] { return 1.0f / 80; });
  EXPECT_NEAR(GameUtils::LerpTimeFactor(0.8f), 1 - std::sqrt(0.2f), 1e-6f) << "reference rate and frame time";
  GameUtils::SetFrameDurationSource(nullptr);
  // With no source the factor comes back unchanged, as for one frame at the reference rate.
  EXPECT_FLOAT_EQ(GameUtils::LerpTimeFactor(0.8f), 0.8f);
  GameUtils::referenceFPS = saved;
}

TEST(GameUtilsMath, SmallGeometry) {
  // nullopt keeps a component, whereas 0.0f is a real value and replaces it.
  EXPECT_EQ(GameUtils::SetV3xyz({1, 2, 3}, std::nullopt, std::nullopt, 0.0f), (Vec3{1, 2, 0}));
  EXPECT_EQ(GameUtils::SetV3xyz({1, 2, 3}, std::nullopt, std::nullopt, std::nullopt), (Vec3{1, 2, 3}));
  EXPECT_EQ(GameUtils::SetV2xy({1, 2}, 5.0f, std::nullopt), (Vec2{5, 2}));
  // Angles run clockwise from the positive y axis, from 0 up to 360 degrees.
  const struct { float x, y, deg; } angles[] = {{0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {-1, 1, 315}};
  for (const auto& a : angles) EXPECT_NEAR(GameUtils::Angle(a.x, a.y), a.deg, 1e-3f) << a.x << "," << a.y;
  // Scaling keeps the centre (2, 1): a width of 8 starts at 2 - 4 = -2.
  EXPECT_EQ(GameUtils::ScaleRect({0, 0, 4, 2}, 2), (Rect{-2, -1, 8, 4}));
  EXPECT_EQ(GameUtils::ScaleRect({0, 0, 4, 2}, 2, 0.5f), (Rect{-2, 0.5f, 8, 1}));
  // The corners may come in any order; the smaller x and y are picked separately.
  EXPECT_EQ(GameUtils::MinMaxRect({3, 1}, {1, 4}), (Rect{1, 1, 2, 3}));
  EXPECT_EQ(GameUtils::Union({0, 0, 1, 1}, {2, -1, 1, 1}), (Rect{0, -1, 3, 2}));
  EXPECT_EQ(GameUtils::V3RadialClamp({3, 4, 0}, {}, 10), (Vec3{3, 4, 0}));
  // The offset has length 5, so a limit of 2.5 halves it.
  EXPECT_EQ(GameUtils::V3RadialClamp({3, 4, 0}, {}, 2.5f), (Vec3{1.5f, 2, 0}));
  // A value within the threshold of zero counts as having no sign.
  EXPECT_FALSE(GameUtils::IsDiffSign(1, -0.05f, 0.1f));
  EXPECT_TRUE(GameUtils::IsDiffSign(1, -0.5f, 0.1f));
  EXPECT_FALSE(GameUtils::IsDiffSign(0, -0.5f, 0.1f));
  EXPECT_EQ(GameUtils::SafeAtan2(1, 1, 100), 0.0f);
  EXPECT_FLOAT_EQ(GameUtils::SafeAtan2(1, 1, 10), std::atan2(1.0f, 1.0f));
  EXPECT_EQ(GameUtils::InchesToScreenPoints(2, 160), 320);
  // Densities of 0 and 2000 are not multiplied in, which would give 0 and 4000; both give 20.
  EXPECT_EQ(GameUtils::InchesToScreenPoints(2, 0), 20);
  EXPECT_EQ(GameUtils::InchesToScreenPoints(2, 2000), 20);
  EXPECT_FLOAT_EQ(GameUtils::EasePower(0.5f, 3), 0.5f);
}

TEST(GameUtilsText, StringifyListAndDefIf) {
  EXPECT_EQ(GameUtils::StringifyList(std::vector<int>{1, 2, 3}), "1, 2, 3");
  EXPECT_EQ(GameUtils::StringifyList(std::vector<std::string>{}), "");
  int v = 0;
  GameUtils::DefIf(v, 0, 5);
  EXPECT_EQ(v, 5);
  // v is now 5 and no longer equals 0, so it is kept.
  GameUtils::DefIf(v, 0, 7);
  EXPECT_EQ(v, 5);
}

}  // namespace
}  // namespace game
