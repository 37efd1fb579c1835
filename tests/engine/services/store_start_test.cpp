// How the preferences store starts when its file or folder is in a bad state: a damaged file is
// set aside and a fresh store used, a too-short one replaced with a log line, a read-only or full
// folder leaves the store in memory (those two need a small tmpfs, so root; skipped otherwise).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "tests/engine/services/temp_folder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;
namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A tmpfs mounted on a folder for the test's length; unmounted whatever happens.
class SmallTmpfs {
 public:
  SmallTmpfs(const fs::path& at, const char* options) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

// Fills the folder until the file system refuses more.
void fill(const fs::path& folder) {
  std::ofstream out(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 100000 && out.write(block.data(), block.size()); ++i) out.flush();
}

struct Case {
  const char* name;
  const char* tmpfsOptions;                          // null: a plain temporary folder
  std::function<void(const fs::path&)> prepare;      // sets the data folder up
  StoreStart expected;
  const char* logged;                                // a text some log line carries
};

class StoreStartTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { services().resetToDefaults(); }
};

TEST_P(StoreStartTest, StartsAndTellsWhy) {
  const Case& c = GetParam();
  TempFolder dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::unique_ptr<SmallTmpfs> tmpfs;
  if (c.tmpfsOptions) {
    tmpfs = std::make_unique<SmallTmpfs>(data, c.tmpfsOptions);
    if (!tmpfs->mounted()) GTEST_SKIP() << "needs a tmpfs mount (run as root): " << tmpfs->why();
  }
  c.prepare(data);
  const std::string before = fs::exists(data / "prefs.sqlite") ? readAll(data / "prefs.sqlite") : "";

  log::Capture capture;
  const FileServicesResult r = installFileServices(data);
  EXPECT_EQ(r.start, c.expected);
  EXPECT_TRUE(capture.contains(c.logged)) << "expected a log line with: " << c.logged;
  // Play goes on: values set this run are read back, wherever they live.
  services().preferences().setInt("credits", 7);
  EXPECT_EQ(services().preferences().getInt("credits"), 7);

  switch (c.expected) {
    case StoreStart::ReplacedDamaged:
      EXPECT_EQ(readAll(r.setAside), before) << "the damaged file is kept as it was";
      EXPECT_EQ(r.setAside.parent_path(), data);
      EXPECT_NE(r.playerNotice().find(r.setAside.filename().string()), std::string::npos) << r.playerNotice();
      EXPECT_EQ(services().preferences().file(), data / "prefs.sqlite");
      break;
    case StoreStart::InMemory:
      EXPECT_FALSE(r);
      EXPECT_NE(r.playerNotice().find("not being saved"), std::string::npos) << r.playerNotice();
      break;
    case StoreStart::Opened:
      EXPECT_TRUE(r.playerNotice().empty());
      EXPECT_EQ(services().preferences().file(), data / "prefs.sqlite");
      break;
  }
}

const Case kCases[] = {
    {"Damaged", nullptr, [](const fs::path& d) { writeAll(d / "prefs.sqlite", std::string(8192, '\x5a')); },
     StoreStart::ReplacedDamaged, "kept as"},
    {"OneByte", nullptr, [](const fs::path& d) { writeAll(d / "prefs.sqlite", "x"); }, StoreStart::Opened,
     "(1 bytes)"},
    {"Empty", nullptr, [](const fs::path& d) { writeAll(d / "prefs.sqlite", ""); }, StoreStart::Opened,
     "(0 bytes)"},
    {"ReadOnlyFolder", "size=64k,mode=0555", [](const fs::path& d) { ::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); },
     StoreStart::InMemory, "not saved"},
    {"FullFolder", "size=16k", fill, StoreStart::InMemory, "not saved"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoreStartTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Saving comes back once space does: a run that started in memory (the saved values played on)
// and a run whose disk filled up mid-play both end with this run's values in the file.
class SavingRetryTest : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { services().resetToDefaults(); }
};

TEST_P(SavingRetryTest, WritesWhatWasRefusedOnceThereIsSpace) {
  const bool fullAtStart = GetParam();
  TempFolder dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  SmallTmpfs tmpfs(data, "size=256k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "needs a tmpfs mount (run as root): " << tmpfs.why();
  const fs::path file = data / "prefs.sqlite";
  {
    PreferencesOpenResult before = Preferences::open(file);
    ASSERT_TRUE(before) << before.error;
    ASSERT_TRUE(before.store->setInt("credits", 5));
    ASSERT_TRUE(before.store->setString("slime", "Mia"));
  }
  if (fullAtStart) fill(data);
  const FileServicesResult r = installFileServices(data);
  ASSERT_EQ(r.start, fullAtStart ? StoreStart::InMemory : StoreStart::Opened);
  Preferences& prefs = services().preferences();
  EXPECT_EQ(prefs.getInt("credits"), 5) << "the saved values play on";
  SavingRetry retry(r.file, 10.0);
  EXPECT_EQ(retry.saving(), !fullAtStart);
  if (!fullAtStart) fill(data);

  prefs.setInt("credits", 9);
  EXPECT_EQ(prefs.getInt("credits"), 9) << "a refused write still counts in this run";
  EXPECT_FALSE(retry.tick(5.0)) << "not due yet";
  retry.tick(10.0);
  EXPECT_FALSE(retry.saving());

  fs::remove(data / "filler");
  EXPECT_TRUE(retry.tick(20.0));
  EXPECT_TRUE(retry.saving());
  EXPECT_EQ(prefs.file(), file);
  EXPECT_FALSE(prefs.hasUnsaved());
  prefs.setInt("coins", 2);

  PreferencesOpenResult after = Preferences::open(file);
  ASSERT_TRUE(after) << after.error;
  EXPECT_EQ(after.store->getInt("credits"), 9);
  EXPECT_EQ(after.store->getString("slime"), "Mia");
  EXPECT_EQ(after.store->getInt("coins"), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavingRetryTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FullAtStart" : "FullMidRun"; });

}  // namespace
}  // namespace engine
