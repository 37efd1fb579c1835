// The program run headless with the share flow's touch script (content/scripts/share.jsonl at
// 540 x 960): play, the pulsing record button, Save to device. The animation lands in the folder
// given by --pictures-dir, and the completed share is counted and reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/services/files.h"
#include "engine/services/preferences.h"
#include "tests/engine/services/temp_folder.h"

namespace {

// Plays the share script in one run of the program, then checks what that run left behind: the GIF
// in the pictures folder, the counters in the preferences store and the events in analytics.jsonl.
// All three are read only after the process has ended with code 0.
TEST(ShareRun, TheScriptLeavesTheAnimationInThePicturesFolder) {
  engine::testing::TempFolder tmp;
  const auto data = tmp / "data";
  const auto pictures = tmp / "Pictures";
  // This folder lies in the build tree, not in the temporary folder, so the panel's picture can
  // still be looked at after the test.
  const std::filesystem::path shots = std::filesystem::path(SLIME_BINARY_DIR) / "scene-screenshots";
  std::filesystem::create_directories(shots);
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 540x960 --data-dir " + data.string() + " --pictures-dir " +
                          pictures.string() + " --script " SLIME_SOURCE_DIR "/content/scripts/share.jsonl" +
                          " --screenshot 200:" + (shots / "run-share-panel.png").string() +
                          " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err.str();

  const auto saved = engine::listFiles(pictures, "gif");
  // Exactly one file is required, which also makes saved[0] below valid.
  ASSERT_EQ(saved.size(), 1u) << err.str();
  const engine::FileBytes gif = engine::readFile(saved[0]);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif.bytes.substr(0, 6), "GIF89a");
  // The saved animation must match the data folder's share.gif byte for byte.
  EXPECT_EQ(gif.bytes, engine::readFile(data / "share.gif").bytes);
  // 1u << 20 is 1,048,576 bytes, so the animation must stay under 1 MiB.
  EXPECT_LT(gif.bytes.size(), 1u << 20);

  auto prefs = engine::Preferences::open(data / "prefs.sqlite");
  ASSERT_TRUE(prefs.store) << prefs.error;
  EXPECT_EQ(prefs.store->getInt("ShareCount"), 1);
  EXPECT_EQ(prefs.store->getInt("ShareExCount"), 0);
  std::stringstream events;
  events << std::ifstream(data / "analytics.jsonl").rdbuf();
  EXPECT_NE(events.str().find(R"("name":"Share")"), std::string::npos) << events.str();
  EXPECT_NE(events.str().find(R"("ShareButtonType":"SaveToDevice")"), std::string::npos) << events.str();
  // The share must be reported as "Share" alone; a "shareEx" event fails the test, as a
  // ShareExCount other than 0 does above.
  EXPECT_EQ(events.str().find(R"("name":"shareEx")"), std::string::npos) << events.str();
}

}  // namespace
