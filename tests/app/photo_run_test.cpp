// The program run headless with the photo touch script: the play view's camera button opens the
// games panel, its camera takes the --photo file (a phone JPEG stored sideways); a photo slime is
// saved with the photo upright, and a second start runs without an error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/gfx/image.h"
#include "engine/services/files.h"
#include "tests/engine/services/temp_folder.h"
#include "tests/game/create/photo_images.h"

namespace {

namespace fs = std::filesystem;

// Runs the program; the exit status and what it wrote to stderr.
std::pair<int, std::string> RunProgram(const fs::path& tmp, const std::string& args) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 540x960 " + args + " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

TEST(PhotoRun, TheScriptLeavesAnUprightPhotoSlimeThatTheNextStartReads) {
  engine::testing::TempFolder tmp;
  const fs::path data = tmp / "data";
  fs::create_directories(data);
  // 1200 x 1600 as the player sees it (red top, blue bottom, green left band), stored turned left.
  const engine::Image upright = phototest::Marked(1200, 1600);
  engine::Image stored;
  stored.width = upright.height;
  stored.height = upright.width;
  stored.pixels.resize(upright.pixels.size());
  for (int y = 0; y < upright.height; ++y)
    for (int x = 0; x < upright.width; ++x) std::copy_n(upright.at(x, y), 4, stored.at(y, upright.width - 1 - x));
  const auto jpeg = phototest::JpegWithOrientation(stored, 6);
  std::ofstream(tmp / "phone.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));

  auto [code, err] = RunProgram(tmp.path(), "--data-dir " + data.string() + " --script " SLIME_SOURCE_DIR "/content/scripts/photo.jsonl --photo " +
                                  (tmp / "phone.jpg").string());
  ASSERT_EQ(code, 0) << err;
  EXPECT_NE(err.find("Permission result: Granted"), std::string::npos) << err;
  const auto slimes = engine::listFiles(data / "Slimes", ".slm");
  ASSERT_EQ(slimes.size(), 1u) << err;
  const std::string name = slimes[0].stem().string();
  auto photo = engine::loadImageFile(data / "Textures" / (name + ".jpg"));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 720);
  EXPECT_EQ(photo->height, 960);
  EXPECT_GT(photo->at(360, 100)[0], 190) << "red on top";
  EXPECT_GT(photo->at(360, 860)[2], 190) << "blue below";
  EXPECT_GT(photo->at(20, 480)[1], 190) << "green on the left";
  EXPECT_TRUE(fs::exists(data / "Icons" / (name + ".jpg")));

  auto [again, err2] = RunProgram(tmp.path(), "--frames 10 --data-dir " + data.string());
  EXPECT_EQ(again, 0) << err2;
  EXPECT_EQ(err2.find("[error]"), std::string::npos) << err2;
}

}  // namespace
