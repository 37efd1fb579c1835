// The program run headless on the play scene, as shipped and with an object missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/engine/services/temp_folder.h"

namespace {

// Each test builds a shell command for the slime binary, waits for it to end and judges it from
// outside, by its exit code and the stderr text. The fixture's temporary folder holds the data
// directory, the stderr file and, in the second test, an edited copy of the scene.
struct Outcome {
  int code;
  std::string err;
};

class StartupTest : public ::testing::Test {
 protected:
  // Runs the program headless on a scene file for a few frames.
  Outcome slime(const std::string& scene) {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                            "/app/slime --headless --size 270x480 --frames 3 --data-dir " +
                            (tmp_ / "data").string() + " --scene " + scene + " >/dev/null 2>" +
                            (tmp_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream in(tmp_ / "err.txt");
    std::stringstream s;
    s << in.rdbuf();
    // The result of system() is a wait status, not the exit code, so it has to be decoded. An
    // abnormal end gives -1, which neither test accepts.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
  }

  engine::testing::TempFolder tmp_;
  const std::string play_ = std::string(SLIME_SOURCE_DIR) + "/content/scenes/play.json";
};

TEST_F(StartupTest, ThePlaySceneStarts) {
  const Outcome o = slime(play_);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("start-up failed"), std::string::npos) << o.err;
}

TEST_F(StartupTest, ASceneWithoutTheBowlExitsWithCodeTwoNamingIt) {
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(play_));
  auto& objects = scene["objects"];
  const auto before = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const nlohmann::json& o) { return o.value("name", "") == "Bowl"; }),
                objects.end());
  // With no Bowl removed, or several, the run below would not test one missing object.
  ASSERT_EQ(objects.size(), before - 1) << "the play scene has one top-level \"Bowl\"";
  const std::string copy = (tmp_ / "play.json").string();
  // The unnamed stream closes at the end of this statement, so the copy is complete before the
  // program reads it.
  std::ofstream(copy) << scene.dump(1);

  const Outcome o = slime(copy);
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_NE(o.err.find("no object \"Bowl\""), std::string::npos) << o.err;
}

}  // namespace
