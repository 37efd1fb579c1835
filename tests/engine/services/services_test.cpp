#include "engine/services/services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "tests/engine/services/temp_folder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;

TEST(JsonLinesAnalytics, LineHoldsNameFieldsAndTime) {
  // The fields are given out of order and come out sorted by byte value, capitals first: FPS,
  // color, slime. The float must print as 0.1, not as the longer decimal it has when widened to
  // double.
  const AnalyticsFields fields{{"slime", std::string("Blue \"x\"")}, {"FPS", 30}, {"color", 0.1f}};
  EXPECT_EQ(JsonLinesAnalytics::formatLine("ChangeSlime", fields, "2026-01-02T03:04:05.006Z"),
            R"({"name":"ChangeSlime","fields":{"FPS":30,"color":0.1,"slime":"Blue \"x\""},)"
            R"("time":"2026-01-02T03:04:05.006Z"})");
  // Bytes that are not UTF-8 are replaced, not thrown.
  EXPECT_NO_THROW(JsonLinesAnalytics::formatLine("e", {{"bad", std::string("\xff\xfe")}}, "t"));
  // Only the shape can be checked, as the time differs on each run.
  EXPECT_TRUE(std::regex_match(JsonLinesAnalytics::nowUtc(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

TEST(JsonLinesAnalytics, AppendsOneParsableLinePerEvent) {
  TempFolder dir;
  JsonLinesAnalytics sink(dir / "analytics.jsonl");
  EXPECT_EQ(sink.send("CreateStart", {{"credits", 120}}), AnalyticsResult::Success);
  // The line break in the value must be escaped in the file; written raw, it would split the event
  // over two lines and the parse below would throw.
  EXPECT_EQ(sink.send("Feedback", {{"rate", 5}, {"feedback", std::string("line\nbreak")}}), AnalyticsResult::Success);
  FileBytes bytes = readFile(dir / "analytics.jsonl");
  ASSERT_TRUE(bytes);
  std::istringstream in(bytes.bytes);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "CreateStart");
  EXPECT_EQ(lines[0]["fields"]["credits"], 120);
  EXPECT_EQ(lines[1]["fields"]["feedback"], "line\nbreak");
}

TEST(JsonLinesAnalytics, UnwritableFileGivesWriteFailed) {
  TempFolder dir;
  ASSERT_TRUE(writeFileAtomic(dir / "file", "x"));
  JsonLinesAnalytics sink(dir / "file" / "analytics.jsonl");
  log::Capture capture;
  AnalyticsResult r = sink.send("Share", {});
  EXPECT_EQ(r, AnalyticsResult::WriteFailed);
  EXPECT_EQ(analyticsResultName(r), "WriteFailed");
  EXPECT_TRUE(capture.contains(log::Level::Error, "analytics.jsonl"));
  // The file is still unwritable here, so this result shows that an empty name is reported as such
  // and not as a failed write.
  EXPECT_EQ(sink.send("", {}), AnalyticsResult::InvalidEvent);
}

TEST(NoAdProvider, StartsOnceAndAnswersEveryRequestAtOnceWithoutAnAd) {
  NoAdProvider ads;
  log::Capture capture;
  EXPECT_FALSE(ads.initialized());
  ads.initialize();
  ads.initialize();
  EXPECT_TRUE(ads.initialized());
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const log::Capture::Line& l) { return l.text.find("ads: initialise") != std::string::npos; }),
            1);
  EXPECT_EQ(ads.name(), "none");

  // Collects each call, so a list of exactly one false shows that the callback ran once, before
  // showRewardedVideo returned.
  std::vector<bool> closes;
  ads.showRewardedVideo([&](bool rewarded) { closes.push_back(rewarded); });
  EXPECT_EQ(closes, std::vector<bool>{false});
  ads.showInterstitial();

  BannerId first = ads.createBanner("unit", BannerSize::mediumRectangle(), BannerPosition::Bottom);
  ads.destroyBanner(first);
  BannerId second = ads.createBanner("unit", BannerSize::standard(), BannerPosition::Bottom);
  EXPECT_TRUE(first && second);
  EXPECT_NE(first, second) << "a destroyed banner's id is never handed out again";
}

TEST(Services, DefaultsReportNotAvailableAndCanBeReplaced) {
  Services s;
  // Starts as true, so the false checked below can only come from the callback.
  bool rewarded = true;
  int calls = 0;
  EXPECT_EQ(s.ads().name(), "none");
  EXPECT_FALSE(s.ads().isRewardedVideoAvailable());
  s.ads().showRewardedVideo([&](bool r) { rewarded = r; ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rewarded);
  EXPECT_EQ(s.photos().takePicture([](auto) { FAIL() << "no picture without a camera"; }, 512),
            CameraPermission::Denied);
  EXPECT_FALSE(s.photos().loadImage("/nonexistent.jpg", 512));
  EXPECT_FALSE(s.browser().openUrl("https://example.invalid/"));
  EXPECT_EQ(s.reorderer().toVisual("abc"), "abc");
  EXPECT_FALSE(s.quitter().quitRequested());
  s.quitter().requestQuit();
  EXPECT_TRUE(s.quitter().quitRequested());

  // Counts through a pointer because Services takes ownership of the sink, and the count is still
  // read after the sink has been replaced. It returns Disabled to be told apart from the default
  // sink, which returns Success.
  struct Counting final : AnalyticsSink {
    int* n;
    explicit Counting(int* count) : n(count) {}
    AnalyticsResult send(std::string_view, const AnalyticsFields&) override { ++*n; return AnalyticsResult::Disabled; }
  };
  int sent = 0;
  s.setAnalytics(std::make_unique<Counting>(&sent));
  EXPECT_EQ(s.analytics().send("x", {}), AnalyticsResult::Disabled);
  EXPECT_EQ(sent, 1);
  // Null brings back the default sink: the next send succeeds and the count stays at 1.
  s.setAnalytics(nullptr);
  EXPECT_EQ(s.analytics().send("x", {}), AnalyticsResult::Success);
  EXPECT_EQ(sent, 1);

  // Together with the quit request above, this gives the reset something to clear.
  s.preferences().setInt("k", 1);
  s.resetToDefaults();
  EXPECT_FALSE(s.preferences().hasKey("k"));
  EXPECT_FALSE(s.quitter().quitRequested());
}

TEST(Services, FileServicesUseTheDataFolder) {
  TempFolder dir;
  ASSERT_TRUE(installFileServices(dir.path()));
  services().preferences().setInt("credits", 5);
  EXPECT_EQ(services().preferences().file(), dir / "prefs.sqlite");
  EXPECT_EQ(services().analytics().send("CreateStart", {{"credits", 5}}), AnalyticsResult::Success);
  EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl"));
  // Done before the temporary folder goes away, so the shared services do not keep using files
  // inside it.
  services().resetToDefaults();
}

}  // namespace
}  // namespace engine
