// Switching to a grid entry (usage values, the "ChangeSlime" event, panels and frame rates),
// switching by name, deleting player slimes, the selection screen's rating prompt, the stopwatch
// and the analytics path.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/collection/elapsed_timer.h"
#include "game/data/slime_storage.h"
#include "grid_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using testing::GridScene;
using testing::JpegBytes;

// Keeps every event sent, answering with a set code.
struct RecordingAnalytics final : engine::AnalyticsSink {
  // Owns its strings and fields: `send` gets only a view and a reference, which need not outlive
  // the call, while the tests read the events afterwards.
  struct Event {
    std::string name;
    engine::AnalyticsFields fields;
  };
  // Points at a vector owned by the test, because the sink itself is handed over to the services.
  // The vector has to stay alive as long as events can still be sent.
  std::vector<Event>* events;
  engine::AnalyticsResult answer = engine::AnalyticsResult::Success;
  explicit RecordingAnalytics(std::vector<Event>* e,
                              engine::AnalyticsResult a = engine::AnalyticsResult::Success)
      : events(e), answer(a) {}
  // Records before answering, so an event counts as sent even when the set answer is a failure.
  engine::AnalyticsResult send(std::string_view name, const engine::AnalyticsFields& fields) override {
    events->push_back({std::string(name), fields});
    return answer;
  }
};

// Throws on an unknown name, so a caller may use the result unchecked. The reference points into
// the collection's own list: look the entry up again after a rebuild instead of keeping it.
const SlimeUIElement& Entry(SlimeCollection& c, std::string_view name) {
  for (const SlimeUIElement& e : c.slimeListElems)
    if (e.name == name) return e;
  throw std::runtime_error("no entry " + std::string(name));
}

TEST(Switching, ChangeSlimeCountsPlaysAndReportsTheEvent) {
  GridScene g;
  std::vector<RecordingAnalytics::Event> events;
  // Installed before the first switch, so the event counts below start from zero.
  engine::services().setAnalytics(std::make_unique<RecordingAnalytics>(&events));
  const std::string user = "__user_100@SGk=";
  // The file only has to exist for the entry to be listed; its content is deliberately unreadable
  // for the switch by name further down. The part after the @ is the label in Base64: SGk= gives
  // "Hi".
  g.WriteFile(SlimeStorage::GetPersistentFname(user), "not a slime file");
  g.WriteList("!Classic\nB\nC;5000\nD;800\n");
  engine::services().preferences().setInt("SlimePurchase-D", 3);  // bought and played
  g.coll->CreateSlimeList();
  g.selectPanel->setActive(true);
  // Panel hidden and rate at 60, the opposite of what is expected after the switch, so the checks
  // for a visible panel and 30 prove a change.
  g.infoPanel->setActive(false);
  g.eng.time().setTargetFrameRate(60);

  // A free catalogue slime whose file is missing: the switch still happens around the body.
  g.coll->OnChangeSlime(Entry(*g.coll, "B"));
  auto& prefs = engine::services().preferences();
  EXPECT_EQ(g.slimer->slimeName, "B");
  EXPECT_EQ(prefs.getString("slimeName"), "B");
  // The fallback -9 tells a missing key from a stored 0. Each switch raises the value by one: this
  // free slime stores 0 on its first play and 1 on its second.
  EXPECT_EQ(prefs.getInt("SlimePurchase-B", -9), 0);
  EXPECT_FALSE(g.selectPanel->activeSelf());
  EXPECT_TRUE(g.infoPanel->activeSelf());
  EXPECT_TRUE(g.sc.resolve(g.slimer->PlayPanel)->activeSelf());
  EXPECT_EQ(g.eng.time().targetFrameRate(), 30);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ChangeSlime");
  // The fields compare equal only if the held types match too, hence the explicit `std::string`
  // and `int32_t`. FPS is already the new rate of 30, not the 60 set above. D is the one entry
  // with a stored purchase and the `__user_` file the one player slime, which gives 1 and 1.
  const engine::AnalyticsFields want{
      {"slime", std::string("B")}, {"FPS", int32_t{30}}, {"purchased", int32_t{1}}, {"user", int32_t{1}}};
  EXPECT_EQ(events[0].fields, want);

  g.coll->OnChangeSlime(Entry(*g.coll, "B"));
  EXPECT_EQ(prefs.getInt("SlimePurchase-B", -9), 1);

  // A player slime reports "user"; its file does not read, so nothing is applied.
  engine::log::Capture log;
  // The event goes out although the file cannot be read, and it carries the plain word "user" in
  // place of the slime's own name. The label still follows the chosen name.
  g.coll->OnChangeSlimeByName(user);
  EXPECT_EQ(std::get<std::string>(events.back().fields.at("slime")), "user");
  EXPECT_EQ(g.slimer->displayLabel, "Hi");
  EXPECT_TRUE(log.contains("the current slime stays"));

  // An unknown name logs and sends nothing, so the count stays at three: two for B and one for the
  // player slime.
  g.coll->OnChangeSlimeByName("nothing");
  EXPECT_TRUE(log.contains("Unable to change slime: nothing"));
  EXPECT_EQ(events.size(), 3u);
}

TEST(Switching, APlayerSlimeFileIsAppliedToTheController) {
  GridScene g;
  const std::string user = "__user_7@";
  SlimeData d;
  d.velocityDecay = 0.123f;
  d.fingerRadius = 1.75f;
  ASSERT_TRUE(SlimeStorage::Save(SlimeStorage::GetPersistentFname(user), d));
  // The grid is built after the save because player entries come from the files found in the
  // folder; in the other order `Entry` would throw.
  g.coll->CreateSlimeList();
  g.coll->OnChangeSlime(Entry(*g.coll, user));
  EXPECT_FLOAT_EQ(g.slimer->velocityDecay, 0.123f);
  EXPECT_FLOAT_EQ(g.slimer->fingerRadius, 1.75f);
}

TEST(Switching, FailedAnalyticsOnlyWarn) {
  GridScene g;
  std::vector<RecordingAnalytics::Event> events;
  engine::services().setAnalytics(
      std::make_unique<RecordingAnalytics>(&events, engine::AnalyticsResult::WriteFailed));
  g.WriteList("B\n");
  g.coll->CreateSlimeList();
  engine::log::Capture log;
  g.coll->OnChangeSlime(Entry(*g.coll, "B"));
  // The failure ends in a log line only. The name and the rate of 30 checked next show that the
  // switch still ran to its end.
  EXPECT_TRUE(log.contains("Analytics event failed for 'ChangeSlime'. Result: WriteFailed"));
  EXPECT_EQ(g.slimer->slimeName, "B");
  EXPECT_EQ(g.eng.time().targetFrameRate(), 30);
}

TEST(Switching, EventsAreAppendedToTheDataFolder) {
  GridScene g;
  const auto file = g.data.path / "analytics.jsonl";
  engine::services().setAnalytics(std::make_unique<engine::JsonLinesAnalytics>(file));
  g.WriteList("B\n");
  g.coll->CreateSlimeList();
  g.coll->OnChangeSlime(Entry(*g.coll, "B"));
  g.coll->OnChangeSlime(Entry(*g.coll, "B"));
  // Read while the sink is still installed, so each event must have reached the file by the time
  // its `send` returned.
  std::ifstream in(file);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["name"], "ChangeSlime");
    EXPECT_EQ(j["fields"]["slime"], "B");
    ++n;
  }
  // Two switches leave two lines: the second event is appended and does not replace the first.
  // Each line parses as a JSON document of its own.
  EXPECT_EQ(n, 2);
}

TEST(Switching, AnalyticsThatCannotWriteAnswerWriteFailed) {
  GridScene g;
  // The data folder itself stands where the file should be: the append fails.
  engine::services().setAnalytics(std::make_unique<engine::JsonLinesAnalytics>(g.data.path));
  engine::log::Capture log;
  // `AnalyticsEvent` both logs the failure and hands the sink's answer back to its caller.
  EXPECT_EQ(AnalyticsEvent("ChangeSlime", {{"slime", std::string("B")}}),
            engine::AnalyticsResult::WriteFailed);
  EXPECT_TRUE(log.contains("Analytics event failed for 'ChangeSlime'. Result: WriteFailed"));
}

TEST(Switching, TheSelectionScreenRunsAt60AndPromptsForARatingOnce) {
  GridScene g;
  // Counts into a variable of the test, so the prompts can be read without going through the
  // dialog.
  struct CountingDialog : RatingDialog {
    int& prompts;
    explicit CountingDialog(int& n) : prompts(n) {}
    void OpenRatingDialog() override { ++prompts; }
  };
  int prompts = 0;
  CountingDialog dialog(prompts);
  g.context.rating = &dialog;
  g.selectPanel->setActive(true);
  // Enough movement time to earn the prompt. Prompting sets it back to 0, which is why the second
  // call below does not ask again.
  g.slimer->slimeMoveTime = 181;
  g.coll->OnShowSlimeSelection();
  EXPECT_EQ(g.eng.time().targetFrameRate(), 60);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(g.slimer->slimeMoveTime, 0);
  EXPECT_FALSE(g.selectPanel->activeSelf());
  g.coll->OnShowSlimeSelection();
  EXPECT_EQ(prompts, 1);
  // A stored rating silences the prompt however long the play. The time stays at 500 here, since
  // it is cleared along with a prompt and not by merely opening the screen.
  engine::services().preferences().setInt("Rating", 1);
  g.slimer->slimeMoveTime = 500;
  g.coll->OnShowSlimeSelection();
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(g.slimer->slimeMoveTime, 500);
}

TEST(Deleting, APlayerSlimeGoesWithItsIconAndTheChoiceResets) {
  GridScene g;
  const std::string user = "__user_100@SGk=";
  g.WriteFile(SlimeStorage::GetPersistentFname(user), "x");
  g.WriteFile(SlimeStorage::GetPersistentIconFname(user), JpegBytes());
  g.WriteFile(SlimeStorage::GetPersistentTexuresFname(user), JpegBytes());
  g.WriteList("B\n");
  auto& prefs = engine::services().preferences();
  // The stored choice is B, not the slime about to be deleted: a deletion resets the choice to
  // "_default" even when another slime was chosen.
  prefs.setString("slimeName", "B");
  g.coll->CreateSlimeList();
  ASSERT_EQ(g.coll->slimeListElems.size(), 2u);
  g.selectPanel->setActive(true);
  GameObject* button = g.sc.resolve(g.coll->slimeListElems[0].ListButton);

  // The entry's delete button opens the panel; declining keeps everything.
  button->findDeep("DeleteButton")->getComponent<engine::ui::Button>()->click();
  EXPECT_TRUE(g.deletePanel->activeSelf());
  EXPECT_EQ(g.deletePanel->findDeep("DeleteImage")->getComponent<engine::ui::Image>()->texture(),
            g.coll->slimeListElems[0].texture);
  // Declining closes the panel without rebuilding the grid, so `button` is still valid for the
  // second click below.
  g.coll->OnDeleteDecline();
  EXPECT_FALSE(g.deletePanel->activeSelf());
  EXPECT_TRUE(std::filesystem::exists(SlimeStorage::GetPersistentFname(user)));

  button->findDeep("DeleteButton")->getComponent<engine::ui::Button>()->click();
  g.deletePanel->findDeep("YesButton")->getComponent<engine::ui::Button>()->click();
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentFname(user)));
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentIconFname(user)));
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentTexuresFname(user)));  // its photo goes too
  EXPECT_FALSE(g.deletePanel->activeSelf());
  EXPECT_EQ(prefs.getString("slimeName"), "_default");
  ASSERT_EQ(g.coll->slimeListElems.size(), 1u);
  EXPECT_EQ(g.coll->slimeListElems[0].name, "B");

  // Deleting files that are already gone succeeds quietly.
  engine::log::Capture log;
  // Only the name is filled in, which shows that deletion finds its files by name and copes with
  // an element that has no objects in the scene.
  SlimeUIElement gone;
  gone.name = user;
  g.coll->OnDeleteOk(gone);
  EXPECT_FALSE(log.contains("Unable to delete"));
}

TEST(Deleting, PhotoSlimesFromThePhotoGrid) {
  GridScene g;
  const std::string user = "__user_5@";
  g.WriteFile(SlimeStorage::GetPersistentPhotoFname(user), "x");
  g.WriteFile(SlimeStorage::GetPersistentIconFname(user), JpegBytes());
  g.WriteFile(SlimeStorage::GetPersistentFname("other"), "x");
  // Lists photo slimes alone: "other", an ordinary slime file, is left out, and no section headers
  // are made.
  g.coll->CreatePhotoList();
  ASSERT_EQ(g.coll->slimeListElems.size(), 1u);
  EXPECT_TRUE(g.coll->categories.empty());
  // A copy, because confirming the deletion rebuilds the list this entry sits in.
  const SlimeUIElement e = g.coll->slimeListElems[0];
  g.selectPanel->setActive(true);
  EXPECT_TRUE(g.sc.resolve(e.DeleteButton)->activeSelf());
  g.sc.resolve(e.DeleteButton)->getComponent<engine::ui::Button>()->click();
  g.deletePanel->findDeep("YesButton")->getComponent<engine::ui::Button>()->click();
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentPhotoFname(user)));
  EXPECT_FALSE(std::filesystem::exists(SlimeStorage::GetPersistentIconFname(user)));
  // The main grid is rebuilt.
  EXPECT_EQ(g.coll->slimeListElems.size(), 1u);
  // "other" was absent from the photo grid, so its presence shows that the main grid replaced it.
  EXPECT_EQ(g.coll->slimeListElems[0].name, "other");
}

TEST(AuthoringSave, ListsANewSlimeOnceAndRefusesNamesOutsideTheFolders) {
  GridScene g(/*authoring=*/true);
  g.WriteList("!Classic\nB;10\n__dev\n");
  // Reads the file anew on each call, so every check sees what is on disk at that moment.
  auto list = [&] { return engine::readFile(g.app.path / "SlimeList.txt").bytes; };
  g.slimer->velocityDecay = 0.321f;
  g.slimer->slimeName = "fresh";
  g.coll->OnSave();
  // Saving again writes the slime but must not add a second line to the list.
  g.coll->OnSave();
  EXPECT_EQ(list(), "!Classic\nB;10\n__dev\nfresh\n");
  auto saved = SlimeStorage::GetCurrentSlime("fresh");
  ASSERT_TRUE(saved);
  EXPECT_FLOAT_EQ(saved->velocityDecay, 0.321f);
  EXPECT_TRUE(std::filesystem::exists(g.app.path / "Slimes/fresh.slm"));
  EXPECT_EQ(Entry(*g.coll, "fresh").cost, 0);  // the grid was rebuilt with it

  // Names already listed (development lines too) are not listed again.
  for (const char* listed : {"B", "__dev"}) {
    // B stands in the list as "B;10", so the comparison has to use the name without its price.
    g.slimer->slimeName = listed;
    g.coll->OnSave();
  }
  EXPECT_EQ(list(), "!Classic\nB;10\n__dev\nfresh\n");

  engine::log::Capture log;
  // Three ways out of the folder: climbing up, naming a subfolder, and the bare parent. Both
  // saving and loading have to refuse them.
  for (const char* bad : {"../escape", "a/b", ".."}) {
    g.slimer->slimeName = bad;
    g.coll->OnSave();
    g.coll->OnLoad();
  }
  EXPECT_TRUE(log.contains("refused slime name"));
  // Where "../escape" would land if it were joined to the slime folder unchecked.
  EXPECT_FALSE(std::filesystem::exists(g.app.path / "escape.slm"));
  EXPECT_FALSE(std::filesystem::exists(g.app.path / "Slimes/a"));
  EXPECT_EQ(list(), "!Classic\nB;10\n__dev\nfresh\n");

  // Loading by the authoring field applies the file.
  g.slimer->velocityDecay = 0.9f;
  g.slimer->slimeName = "fresh";
  // The decay was just set to 0.9, so getting 0.321 back proves the value came from the file.
  g.coll->OnLoad();
  EXPECT_FLOAT_EQ(g.slimer->velocityDecay, 0.321f);
}

TEST(Playing, PhotoSlimesStoreTheirPhotoUnderANewName) {
  GridScene g;
  // Index 0 is used for the definition and the material alike, so both lists need an entry there.
  g.slimer->slimeData.push_back(SlimeData{});
  g.slimer->SlimeMaterials.push_back(std::make_shared<engine::Material>());
  // Neither square nor 2 x 2, so swapped sides or the placeholder would show up in the size checks
  // below.
  auto photo = engine::Texture::fromImage(engine::Image::filled(4, 6, 10, 200, 30, 255), "photo");
  g.coll->PlaySlimeWithIndexPhoto(0, photo);
  const std::string name = g.slimer->slimeName;
  EXPECT_TRUE(name.starts_with("__user_") && name.ends_with("@")) << name;
  EXPECT_EQ(g.slimer->SlimeMaterials[0]->getTexture("_MainTex"), photo);
  EXPECT_EQ(g.slimer->defaultSlimeIndex, 0);
  EXPECT_FALSE(g.sc.resolve(g.slimer->Menu)->activeSelf());
  const auto back = g.coll->GetCurrentTexture(name);
  EXPECT_EQ(back->width(), 4);
  EXPECT_EQ(back->height(), 6);

  engine::log::Capture log;
  // No photo is stored under this name: the result is the 2-pixel placeholder and a log line, not
  // a null texture.
  const auto missing = g.coll->GetCurrentTexture("__user_1@");
  EXPECT_EQ(missing->width(), 2);
  EXPECT_TRUE(log.contains("Error loading icon file - "));
}

TEST(Playing, ASelectedSlimeWithoutADefinitionKeepsTheCurrentOne) {
  GridScene g;
  GameObject* loading = g.Ui(g.canvas, "Loading");
  g.slimer->Loading = loading->id();
  g.sc.resolve(g.slimer->Menu)->setActive(true);
  // The object's name is what selects the slime; no file exists under it yet.
  GameObject* target = g.sc.createObject("nothing-here");
  g.slimer->velocityDecay = 0.77f;
  engine::log::Capture log;
  g.coll->PlaySelectedSlime(target);
  // The loading cover goes away on failure too, while the menu stays open so that another slime
  // can be picked.
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_TRUE(g.sc.resolve(g.slimer->Menu)->activeSelf());
  EXPECT_FALSE(g.slimer->SlimeIsInMove);
  EXPECT_FLOAT_EQ(g.slimer->velocityDecay, 0.77f);
  EXPECT_TRUE(log.contains("Name of current slime is nothing-here"));
  EXPECT_TRUE(log.contains("the current slime stays"));

  // With a file it plays: the definition applied, the menu and the cover hidden.
  SlimeData d;
  d.velocityDecay = 0.05f;
  // Saved under the same name as the object, so the identical call now succeeds. The decay moving
  // from 0.77 to 0.05 shows the definition was applied.
  ASSERT_TRUE(SlimeStorage::Save(SlimeStorage::GetPersistentFname("nothing-here"), d));
  g.slimer->MyChildCount = 7;
  g.coll->PlaySelectedSlime(target);
  EXPECT_FLOAT_EQ(g.slimer->velocityDecay, 0.05f);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_FALSE(g.sc.resolve(g.slimer->Menu)->activeSelf());
  EXPECT_TRUE(g.slimer->SlimeIsInMove);
  EXPECT_TRUE(log.contains("child name is "));
}

TEST(ElapsedTimer, LapsTotalsAndResets) {
  double t = 10;
  // The clock is passed in and reads `t` by reference, so assigning `t` moves time exactly and no
  // test has to wait.
  ElapsedTimer timer = ElapsedTimer::Start([&] { return t; });
  t = 10.5;
  // Each call to `Duration` returns the time since the previous mark and moves the mark: 10.5 - 10
  // = 0.5, then 10.75 - 10.5 = 0.25. `Last` repeats the latest lap without starting a new one, and
  // `Total` counts from the start: 10.75 - 10 = 0.75.
  EXPECT_FLOAT_EQ(timer.Duration(), 0.5f);
  t = 10.75;
  EXPECT_FLOAT_EQ(timer.Duration(), 0.25f);
  EXPECT_FLOAT_EQ(timer.Last(), 0.25f);
  EXPECT_FLOAT_EQ(timer.Total(), 0.75f);
  t = 11;
  // Moves the lap mark to 11 but leaves the start at 10, so the reset below returns 11.5 - 10 =
  // 1.5.
  timer.InitDuration();
  t = 11.5;
  EXPECT_FLOAT_EQ(timer.Reset(), 1.5f);  // since the start, not the last lap
  EXPECT_FLOAT_EQ(timer.Last(), 0.f);
  t = 12;
  // Both start and lap mark now stand at the reset, 11.5, so total and lap agree: 12 - 11.5 = 0.5.
  EXPECT_FLOAT_EQ(timer.Total(), 0.5f);
  EXPECT_FLOAT_EQ(timer.Duration(), 0.5f);
  // The real clock runs forward.
  ElapsedTimer real = ElapsedTimer::Start();
  // Zero is allowed because two readings this close may be equal.
  EXPECT_GE(real.Total(), 0.f);
}

}  // namespace
}  // namespace game
