// The collection when files fail it: a catalogue list that exists but cannot be read, icons that
// do not save or do not decode (on worker threads, with a log capture listening), and worker
// threads that cannot be started.
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "game/collection/icon_decode.h"
#include "game/data/slime_storage.h"
#include "grid_fixture.h"

namespace game {
namespace {

using testing::GridScene;
using testing::JpegBytes;

/// A list just above the read limit: a sparse file, so nothing is written to disk.
void MakeOversizedList(GridScene& g) {
  g.WriteList("!Classic\nB;10\n");
  std::filesystem::resize_file(g.app.path / "SlimeList.txt", engine::kDefaultMaxReadBytes + 1);
}

TEST(CatalogueListErrors, TheAuthoringSaveLeavesAnUnreadableListAlone) {
  GridScene g(/*authoring=*/true);
  MakeOversizedList(g);
  const auto listPath = g.app.path / "SlimeList.txt";
  g.slimer->slimeName = "fresh";
  engine::log::Capture log;
  g.coll->OnSave();
  EXPECT_EQ(std::filesystem::file_size(listPath), engine::kDefaultMaxReadBytes + 1) << "the list was replaced";
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "OnSave: cannot read the catalogue list"));
  EXPECT_FALSE(std::filesystem::exists(g.app.path / "Slimes/fresh.slm")) << "the save goes on without its list";
}

TEST(CatalogueListErrors, AMissingListIsAnEmptyOne) {
  GridScene g(/*authoring=*/true);
  g.slimer->slimeName = "fresh";
  g.coll->OnSave();
  EXPECT_EQ(engine::readFile(g.app.path / "SlimeList.txt").bytes, "fresh\n");
}

TEST(CatalogueListErrors, TheGridReportsAnUnreadableList) {
  GridScene g;
  MakeOversizedList(g);
  engine::log::Capture log;
  g.coll->CreateSlimeList();
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "CreateSlimeList: cannot read the catalogue list"));
  EXPECT_EQ(g.coll->lastBuild.headers, 1) << "the player's own header is still there";
  EXPECT_EQ(g.coll->lastBuild.entries, 0);
}

TEST(CatalogueListErrors, TheAuthoringSaveSaysWhenTheIconIsNotSaved) {
  GridScene g(/*authoring=*/true);  // no icon camera in this scene
  g.WriteList("!Classic\n");
  g.slimer->slimeName = "fresh";
  engine::log::Capture log;
  g.coll->OnSave();
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "OnSave: the icon of \"fresh\" was not saved"));
  EXPECT_TRUE(std::filesystem::exists(g.app.path / "Slimes/fresh.slm"));
}

// Broken icons decoded on four workers log from those threads while a capture listens.
TEST(IconDecoding, BrokenIconsOnWorkerThreadsUnderALogCapture) {
  GridScene g;
  std::string list = "!Classic\n";
  for (int i = 0; i < 48; ++i) {
    const std::string name = "s" + std::to_string(i);
    list += name + "\n";
    g.WriteFile(g.app.path / ("Icons/" + name + ".jpg"), i % 3 == 0 ? JpegBytes(8, 8) : std::string("\xff\xd8 broken"));
  }
  g.WriteList(list);
  g.coll->iconDecodeThreads = 4;
  for (int round = 0; round < 3; ++round) {
    engine::log::Capture log;
    g.coll->CreateSlimeList();
    EXPECT_EQ(g.coll->lastBuild.iconsDecoded, 16);
    EXPECT_EQ(g.coll->lastBuild.iconsMissing, 32);
    EXPECT_TRUE(log.contains("does not decode"));
  }
}

// A worker that cannot be started leaves its share to the calling thread.
TEST(IconDecoding, AFailedThreadSpawnFallsBackToThisThread) {
  std::vector<IconJob> jobs(40);
  const auto folder = std::filesystem::temp_directory_path();
  for (IconJob& job : jobs) job.path = folder / "slime-no-such-icon.jpg";
  for (int started : {0, 1, 2}) {
    std::atomic<int> spawned{0};
    engine::log::Capture log;
    DecodeIcons(jobs, 4, [&](std::function<void()> work) {
      if (spawned >= started) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++spawned;
      return std::thread(std::move(work));
    });
    for (const IconJob& job : jobs) EXPECT_FALSE(job.readError.empty()) << "every job was done";
    EXPECT_TRUE(log.contains(engine::log::Level::Warning, "cannot start a worker")) << started;
    for (IconJob& job : jobs) job.readError.clear();
  }
}

}  // namespace
}  // namespace game
