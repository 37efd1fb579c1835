/*
 * Checks how the data, temporary and content folders are chosen from environment variables and
 * explicit options, and what resolveFolders creates on disk. Changes to the environment go through
 * ScopedEnv, which puts the earlier value back at the end of its scope, so one test does not
 * affect the next. A failed resolve gives a false result with an error text. A good one can be
 * installed with setFolders, after which folders() returns it.
 */
#include "engine/services/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/services/files.h"
#include "tests/engine/services/temp_folder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;
namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the variable is changed, because setenv may invalidate the text getenv points
    // to.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value means the variable is unset for the scope, not set to an empty string.
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty when the variable was not set before, which the destructor restores with unsetenv.
  std::optional<std::string> old_;
};

TEST(Folders, DefaultsComeFromTheSourceTreeAndXdg) {
  TempFolder dir;
  {
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
    EXPECT_EQ(defaultDataFolder(), dir / "slime");
  }
  {
    // The XDG rules accept only absolute paths, so this one is passed over and the folder comes
    // from HOME plus .local/share.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(defaultDataFolder("app"), fs::path("/home/someone/.local/share/app"));
  }
  ScopedEnv content("SLIME_CONTENT_DIR", nullptr);
  EXPECT_EQ(contentFolder().lexically_normal(), (fs::path(SLIME_SOURCE_DIR) / "content").lexically_normal());
  // Destroyed before content, in reverse order of declaration: the variable first goes back to
  // unset, then to what it was before the test.
  ScopedEnv moved("SLIME_CONTENT_DIR", dir.path().c_str());
  EXPECT_EQ(contentFolder(), dir.path());
}

TEST(Folders, ResolveCreatesDataAndTemporaryFoldersAndHonoursOverrides) {
  TempFolder dir;
  FoldersResult r = resolveFolders({.dataDir = dir / "data" / "nested", .appFilesDir = dir / "app",
                                    .resourcesDir = dir / "res", .authoring = true});
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.folders->data, dir / "data" / "nested");
  EXPECT_EQ(r.folders->temp, dir / "data" / "nested" / "tmp");
  EXPECT_TRUE(fs::is_directory(r.folders->temp));
  EXPECT_EQ(r.folders->appFiles, dir / "app");
  EXPECT_EQ(r.folders->resources, dir / "res");
  EXPECT_TRUE(r.folders->authoring);
  // The tmp folder inside does not count, since listFiles gives files only.
  EXPECT_TRUE(listFiles(r.folders->data).empty()) << "the write probe is removed";

  FoldersResult d = resolveFolders({.dataDir = dir / "d"});
  ASSERT_TRUE(d) << d.error;
  EXPECT_EQ(d.folders->appFiles, contentFolder() / "app-files");
  EXPECT_EQ(d.folders->resources, contentFolder() / "resources");
  EXPECT_FALSE(d.folders->authoring);
}

TEST(Folders, UnusableDataFolderGivesAClearError) {
  TempFolder dir;
  ASSERT_TRUE(writeFileAtomic(dir / "file", "x"));
  FoldersResult r = resolveFolders({.dataDir = dir / "file" / "data"});
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("the data folder"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find((dir / "file" / "data").string()), std::string::npos) << r.error;
  EXPECT_FALSE(resolveFolders({.dataDir = dir / "file"})) << "a file is not a data folder";
  ASSERT_TRUE(ensureFolder(dir / "data"));
  // Here the data folder itself is usable and only its tmp child is blocked, so the error must
  // name the child's path.
  ASSERT_TRUE(writeFileAtomic(dir / "data" / "tmp", "x"));
  FoldersResult stray = resolveFolders({.dataDir = dir / "data"});
  EXPECT_FALSE(stray);
  EXPECT_NE(stray.error.find((dir / "data" / "tmp").string() + " is a file where a folder must be"), std::string::npos)
      << stray.error;
}

TEST(Folders, InstalledFoldersAreGivenBack) {
  TempFolder dir;
  FoldersResult r = resolveFolders({.dataDir = dir.path()});
  ASSERT_TRUE(r);
  setFolders(*r.folders);
  EXPECT_EQ(folders().data, dir.path());
}

}  // namespace
}  // namespace engine
