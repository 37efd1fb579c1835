// Slime storage: file names, the reading order of folders, saving and reading back.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "game/data/slime_storage.h"
#include "tests/game/data/fixtures.h"

using namespace game;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder tree of its own. The SlimeStorage functions take no root folder; they
// find it through the folders set for the whole process, so SetUp must install those before a test
// asks for a path.
class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the test name does so
    // within one program.
    root_ = fs::temp_directory_path() / ("slm-storage-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that stopped before TearDown may have left under the same name.
    fs::remove_all(root_);
    engine::Folders f;
    f.data = root_ / "data";
    f.appFiles = root_ / "app";
    f.resources = root_ / "res";
    f.temp = root_ / "data" / "tmp";
    for (const auto& p :
         {f.data / "Slimes", f.data / "Textures", f.data / "Icons", f.appFiles / "Slimes", f.temp})
      fs::create_directories(p);
    engine::setFolders(f);
  }
  void TearDown() override {
    // The fault setting outlives a test. gtest runs TearDown even after a failed ASSERT, so a test
    // that stops halfway cannot make later saves fail.
    engine::setWriteFaultForTests(engine::WriteFault::None);
    fs::remove_all(root_);
  }
  static void put(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root_;
};

// The number is the count of whole seconds left, with the fraction dropped: 500 ms gives 0 and
// 1500 ms gives 1. It shrinks as time passes, so a later name carries a smaller number.
TEST_F(Storage, SortableNamesCountDownTheSecondsTo2100) {
  const auto end = sys_days{year{2100} / January / 1};
  EXPECT_EQ(SlimeStorage::GetSortableFilename("a", "", end - milliseconds(500)), "a0");
  EXPECT_EQ(SlimeStorage::GetSortableFilename("a", "", end - milliseconds(1500)), "a1");
  EXPECT_EQ(SlimeStorage::GetSortableFilename("a", "", end - seconds(1)), "a1");
  EXPECT_EQ(SlimeStorage::GetSortableFilename("p", ".x", end - hours(1)), "p3600.x");
}

TEST_F(Storage, UserNamesCarryTheLabelInFileNameSafeBase64) {
  const auto now = sys_days{year{2100} / January / 1} - seconds(42);
  // The name is the user prefix, the 42 seconds left, '@' and the encoded label. "Hi" is two
  // bytes, so its Base64 form keeps one '=' as padding.
  EXPECT_EQ(SlimeStorage::CreateUserFname("Hi", now), "__user_42@SGk=");
  EXPECT_EQ(SlimeStorage::CreateUserFname("", now), "__user_42@");
  // "???" is "Pz8/" in the standard alphabet.
  const std::string name = SlimeStorage::CreateUserFname("???", now);
  EXPECT_EQ(name, "__user_42@Pz8_");
  // Saving proves the point of the changed alphabet: a '/' in the name would be taken for a
  // folder.
  ASSERT_TRUE(SlimeStorage::Save(SlimeStorage::GetPersistentFname(name), SlimeData{}));
  EXPECT_TRUE(fs::is_regular_file(root_ / "data" / "Slimes" / (name + ".slm")));
  // These bytes use both replaced characters: the standard form "+/8=" becomes "-_8=".
  EXPECT_EQ(Base64UrlEncode("\xfb\xff"), "-_8=");
}

// Adds the files from lowest to highest priority, so each new one must win over those already
// there: catalogue, texture, photo, then the player's own slime file.
TEST_F(Storage, SolveSlimeFilenamePrefersThePlayersFiles) {
  const fs::path slm = SlimeStorage::GetPersistentFname("s");
  const fs::path photo = SlimeStorage::GetPersistentPhotoFname("s");
  const fs::path texture = SlimeStorage::GetPersistentTexuresFname("s");
  const fs::path asset = SlimeStorage::GetAssetFname("s");
  EXPECT_EQ(asset, root_ / "app" / "Slimes" / "s.slm");
  EXPECT_EQ(SlimeStorage::SolveSlimeFilename("s"), asset);  // unchecked fallback
  put(texture, "jpeg");
  EXPECT_EQ(SlimeStorage::SolveSlimeFilename("s"), texture);
  put(photo, "photo");
  EXPECT_EQ(SlimeStorage::SolveSlimeFilename("s"), photo);
  put(slm, "slm");
  EXPECT_EQ(SlimeStorage::SolveSlimeFilename("s"), slm);
}

// Saves through a full path and reads back through the bare name, so both must lead to the same
// file.
TEST_F(Storage, SaveAndReadBack) {
  SlimeData d;
  d.childObject = "Beads";
  d.childCount = 12;
  engine::log::Capture log;
  const fs::path path = SlimeStorage::GetPersistentFname("mine");
  ASSERT_TRUE(SlimeStorage::Save(path, d));
  EXPECT_TRUE(log.contains(engine::log::Level::Info, "Cutout '" + path.string() + "' saved (size=1 KB)"));
  auto back = SlimeStorage::GetCurrentSlime("mine");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, d);
}

TEST_F(Storage, CatalogueFileIsReadWhenThePlayerHasNone) {
  put(SlimeStorage::GetAssetFname("typical"), slm_test::readFixture("typical.slm"));
  auto d = SlimeStorage::check("typical");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->childCount, 23);
  int applied = 0;
  // The callback adds the count of 23 from the record. The final total shows that it ran exactly
  // once for the existing file and not at all for the absent one.
  EXPECT_TRUE(SlimeStorage::Load("typical", [&](SlimeData& s) { applied += s.childCount; }));
  EXPECT_FALSE(SlimeStorage::Load("absent", [&](SlimeData&) { ++applied; }));
  EXPECT_EQ(applied, 23);
}

// Removes two of the folders and leaves Textures, so the call has to create what is missing and
// accept what exists.
TEST_F(Storage, PersistentFoldersAreCreated) {
  fs::remove_all(root_ / "data" / "Slimes");
  fs::remove_all(root_ / "data" / "Icons");
  EXPECT_TRUE(SlimeStorage::CreatePersistentFolders());
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "Slimes"));
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "Icons"));
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "Textures"));
}

TEST_F(Storage, FailuresReadNothing) {
  engine::log::Capture log;
  EXPECT_FALSE(SlimeStorage::check("").has_value());
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "Missing file name"));
  EXPECT_FALSE(SlimeStorage::check("nothing").has_value());
  // A photo texture found before the catalogue file is not a slime file.
  put(SlimeStorage::GetPersistentTexuresFname("pic"), std::string("\xff\xd8\xff\xe0 not a slime", 16));
  // The name resolves to the texture, and the search does not go on after its contents fail to
  // parse. At 16 bytes the file is longer than the header, so its length alone does not rule it
  // out.
  EXPECT_FALSE(SlimeStorage::check("pic").has_value());
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "pic.jpg"));
}

TEST_F(Storage, SaveWithoutAPathOrFolderWritesNothing) {
  engine::log::Capture log;
  EXPECT_FALSE(SlimeStorage::Save("", SlimeData{}));
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "Missing file name"));
  EXPECT_FALSE(SlimeStorage::Save(root_ / "missing" / "x.slm", SlimeData{}));
  // Save must not create the missing parent folder.
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

// Fails a save at two points, during the write and just before the rename. In both cases the old
// contents must remain, byte for byte, and Save must report the failure.
TEST_F(Storage, InterruptedSaveLeavesThePreviousFileWhole) {
  const fs::path path = SlimeStorage::GetPersistentFname("keep");
  SlimeData first;
  first.childCount = 1;
  ASSERT_TRUE(SlimeStorage::Save(path, first));
  const auto before = engine::readFile(path);
  ASSERT_TRUE(before);
  for (auto fault : {engine::WriteFault::MidWrite, engine::WriteFault::BeforeRename}) {
    engine::setWriteFaultForTests(fault);
    SlimeData second;
    second.childCount = 2;
    EXPECT_FALSE(SlimeStorage::Save(path, second));
    // Switched off before the file is read back and before the next round sets its own fault.
    engine::setWriteFaultForTests(engine::WriteFault::None);
    EXPECT_EQ(engine::readFile(path).bytes, before.bytes);
    // The byte comparison already covers the contents; this adds that the normal read path still
    // finds the first record and not the second.
    EXPECT_EQ(SlimeStorage::check("keep")->childCount, 1);
  }
}

}  // namespace
