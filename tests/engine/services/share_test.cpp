// The desktop share targets and the pictures folder: a save lands under a time-stamped name in a
// folder made on demand and never replaces a file; a folder that cannot be made cancels with the
// reason; Copy puts the path on the clipboard; Open asks the launcher; XDG user-dirs are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/services/share.h"
#include "tests/engine/services/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Returns the message handed to the callback, or an empty string if it was not called. The
// callback writes to a local variable by reference, so the share has to finish before share()
// returns.
std::string ShareWith(const fs::path& file, std::string_view target) {
  std::string message;
  engine::services().share().share(file, target, [&](std::string m) { message = std::move(m); });
  return message;
}

struct ShareTargets : ::testing::Test {
  // Declared before file, whose initializer uses it; members are built in this order.
  engine::testing::TempFolder tmp;
  fs::path file = tmp / "share.gif";
  // Clears what an earlier test left in the shared services. The ASSERT keeps the test body from
  // running without a source file.
  void SetUp() override {
    engine::services().resetToDefaults();
    ASSERT_TRUE(engine::writeFileAtomic(file, "GIF89a-bytes"));
  }
  // Installs the folders for the whole process, so a test calls this before its first share. Only
  // the pictures folder varies; the rest stay inside the temporary folder.
  void usePictures(const fs::path& pictures) {
    engine::setFolders({.data = tmp.path(), .appFiles = tmp.path(), .resources = tmp.path(), .temp = tmp / "tmp",
                        .pictures = pictures});
  }
};

TEST_F(ShareTargets, SaveToDeviceMakesTheFolderAndNeverReplacesAFile) {
  usePictures(tmp / "Pictures" / "new");
  const std::string first = ShareWith(file, "SaveToDevice");
  // Usually falls within the same second as the first save, so the time stamp alone would give
  // both the same name.
  const std::string second = ShareWith(file, "SaveToDevice");
  EXPECT_TRUE(first.ends_with("savetodevice")) << first;
  EXPECT_TRUE(second.ends_with("savetodevice")) << second;
  // Filtering by "gif" also shows that the saved copies keep the extension of the source.
  const auto saved = engine::listFiles(tmp / "Pictures" / "new", "gif");
  ASSERT_EQ(saved.size(), 2u) << "two saves in one second keep both files";
  for (const auto& f : saved) {
    EXPECT_EQ(engine::readFile(f).bytes, "GIF89a-bytes");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // "Slime " and the first two digits of the year.
    EXPECT_EQ(f.filename().string().rfind("Slime 20", 0), 0u) << f;
  }
}

TEST_F(ShareTargets, AFolderThatCannotBeMadeCancelsWithTheReason) {
  // A regular file in the middle of the path stops the folder from being made, even for root.
  ASSERT_TRUE(engine::writeFileAtomic(tmp / "blocker", "x"));
  usePictures(tmp / "blocker" / "Pictures");
  const std::string message = ShareWith(file, "SaveToDevice");
  EXPECT_EQ(message.rfind("Cancel:", 0), 0u) << message;
  EXPECT_NE(message.find("blocker"), std::string::npos) << message;
  EXPECT_EQ(ShareWith(tmp / "missing.gif", "SaveToDevice").rfind("Cancel:", 0), 0u);
}

TEST_F(ShareTargets, CopyOpenAndUnknownTargets) {
  usePictures(tmp / "Pictures");
  engine::log::Capture log;
  EXPECT_FALSE(ShareWith(file, "Copy").starts_with("Cancel:"));
  // The cast is unchecked and relies on SetUp having put the default in-memory clipboard back.
  EXPECT_EQ(static_cast<engine::MemoryClipboard&>(engine::services().clipboard()).text(), file.string());
  EXPECT_FALSE(ShareWith(file, "Open").starts_with("Cancel:"));
  EXPECT_TRUE(log.contains("Launcher: open " + file.string()));
  // An unknown target must answer with a cancel message, so the caller is not left without a
  // reply.
  EXPECT_EQ(ShareWith(file, "Carrier pigeon").rfind("Cancel:", 0), 0u);
}

TEST(PicturesFolder, ReadsXdgUserDirsAndFallsBackToHomePictures) {
  engine::testing::TempFolder tmp;
  // Copied, because the setenv calls below may invalidate the pointers getenv returned. From then
  // on oldConfig only tells whether the variable was set, and its text comes from savedConfig.
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  ::setenv("HOME", tmp.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
  EXPECT_EQ(engine::picturesFolder(), tmp / "Pictures") << "no user-dirs file";
  fs::create_directories(tmp / "config");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before picturesFolder reads it. The comment and the desktop entry must be skipped, and $HOME
  // stands for the temporary folder.
  std::ofstream(tmp / "config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(engine::picturesFolder(), tmp / "Bilder");
  // Opening the stream again truncates the file, so this is now its only entry.
  std::ofstream(tmp / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  EXPECT_EQ(engine::picturesFolder(), tmp / "Pictures") << "the home folder itself means none";
  ::setenv("HOME", oldHome.c_str(), 1);
  // A variable that was unset before has to be unset again, as an empty value is not the same
  // thing.
  if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
