// Runs the built program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Starts the built program through the shell and checks its exit code and error text. Each run
// gets a scratch folder for its data and error output, which is removed once the text has been
// read. An empty scene, help and version must exit with 0, while bad arguments and scenes must
// exit with 2 and say what was wrong.
struct Outcome {
  int code;
  std::string err;
};

Outcome slime(const std::string& args) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side apart; runs within one process follow
  // each other and reuse the name.
  fs::path tmp = fs::temp_directory_path() / ("core-app-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  std::string cmd = std::string(SLIME_BINARY_DIR) + "/app/slime --data-dir " + (tmp / "data").string() + " " + args +
                    " >/dev/null 2>" + (tmp / "err.txt").string();
  int status = std::system(cmd.c_str());
  std::ifstream in(tmp / "err.txt");
  std::stringstream s;
  s << in.rdbuf();
  fs::remove_all(tmp);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

const std::string kEmpty = std::string(SLIME_SOURCE_DIR) + "/content/scenes/empty.json";

}  // namespace

TEST(SlimeProgram, RunsAnEmptySceneHeadless) {
  Outcome r = slime("--headless --frames 10 --seed 3 --fixed-dt 0.02 --scene " + kEmpty);
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST(SlimeProgram, BadArgumentsAndScenesExitWithTwo) {
  // An unknown option, a negative count, a word for a number, a zero time step, and an option
  // whose value is missing.
  for (const char* args : {"--bogus", "--frames -3", "--frames ten", "--fixed-dt 0", "--headless --frames"}) {
    Outcome r = slime(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
  auto bad = std::filesystem::temp_directory_path() / ("core-app-bad-" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the scene is complete before the
  // program opens it.
  std::ofstream(bad) << R"({"objects": [{"name": "Slime", "components": [{"type": "NoSuchThing"}]}]})";
  Outcome unknown = slime("--headless --frames 1 --scene " + bad.string());
  std::filesystem::remove(bad);
  EXPECT_EQ(unknown.code, 2);
  // The message must name both the object and its unknown component type, so the entry can be
  // found in a large scene.
  EXPECT_NE(unknown.err.find("'Slime'"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("NoSuchThing"), std::string::npos) << unknown.err;
  Outcome missing = slime("--headless --frames 1 --scene /nonexistent/scene.json");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("/nonexistent/scene.json"), std::string::npos) << missing.err;
}

TEST(SlimeProgram, HelpAndVersionExitWithZero) {
  EXPECT_EQ(slime("--help").code, 0);
  EXPECT_EQ(slime("--version").code, 0);
}
