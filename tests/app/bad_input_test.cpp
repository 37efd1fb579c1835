// The program given bad command lines and scripts: each is refused with its reason and exit
// code 2 before anything opens, and nothing is written to the data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/services/temp_folder.h"

namespace {

// Runs the built program through the shell, each time in a fresh temporary folder, and judges it
// only by its exit status, its stderr text and the files it leaves. Two tables drive the
// parameterised tests: one lists command lines that must be refused with code 2, the other outputs
// that cannot be written and must end the run with code 1. A last test stops a long run with a
// signal and expects code 0. Stderr goes to err.txt in the temporary folder, which is read back
// after the command has ended.
struct BadInput {
  const char* name;
  std::string args;      // after the program's name; @ stands for the temporary folder
  const char* script;    // the touch script's text, or nullptr for none
  const char* reason;    // part of the message on stderr
};

// Each search resumes after the inserted path, so an @ inside the folder's own name is not
// expanded again, which could loop forever. With /tmp/a, "--data-dir @/data" becomes "--data-dir
// /tmp/a/data".
std::string expand(std::string s, const std::string& tmp) {
  for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + tmp.size())) s.replace(at, 1, tmp);
  return s;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithItsReasonAndExitCode2) {
  const BadInput& c = GetParam();
  engine::testing::TempFolder tmp;
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before the program reads it.
  if (c.script) std::ofstream(tmp / "script.jsonl") << c.script;
  // The shell splits this string, so '' in a case reaches the program as an empty argument. The
  // case's arguments follow the defaults, so FramesBeyondRange gives --frames a second time.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 54x96 --frames 3 " + expand(c.args, tmp.path().string()) +
                          " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  // The value from std::system is a wait status; WEXITSTATUS means something only once WIFEXITED
  // holds, hence the assertion first.
  ASSERT_TRUE(WIFEXITED(status)) << c.name;
  EXPECT_EQ(WEXITSTATUS(status), 2) << err.str();
  EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(tmp / "data" / "prefs.sqlite")) << "nothing may be written";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadInputTest,
    ::testing::Values(
        BadInput{"HugeFrameTime", "--data-dir @/data --fixed-dt 1e30", nullptr, "not in range 0.001000 to 1.000000"},
        BadInput{"NanFrameTime", "--data-dir @/data --fixed-dt nan", nullptr, "needs a finite number"},
        BadInput{"ZeroFrameTime", "--data-dir @/data --fixed-dt 0", nullptr, "not in range"},
        BadInput{"EmptyDataDir", "--data-dir ''", nullptr, "an empty value is not the default folder"},
        BadInput{"FramesBeyondRange", "--data-dir @/data --frames 99999999999999999999", nullptr, "not in range"},
        BadInput{"NegativeSeed", "--data-dir @/data --seed -1", nullptr, "needs a whole number"},
        BadInput{"ScriptIsAFolder", "--data-dir @/data --script @", nullptr, "is a folder, not a file"},
        BadInput{"UnknownKeyInScript", "--data-dir @/data --script @/script.jsonl", "{}\n{\"keys\":[\"Hyper\"]}\n",
                 "line 2: \"keys\" names an unknown key \"Hyper\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Outputs that cannot be written end the run with exit 1 and their reason, never a false success.
struct BadOutput {
  const char* name;
  std::string args;
  const char* reason;
};

class BadOutputTest : public ::testing::TestWithParam<BadOutput> {};

TEST_P(BadOutputTest, EndsTheRunWithExit1AndItsReason) {
  const BadOutput& c = GetParam();
  engine::testing::TempFolder tmp;
  // The data folder is a usable one here, so the output named by the case is the only thing that
  // should fail.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 54x96 --frames 3 --data-dir " + (tmp / "data").string() + " " +
                          c.args + " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << err.str();
  EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
}

// New files cannot be created under /proc even by root, so these cases hold whichever user runs
// the tests.
INSTANTIATE_TEST_SUITE_P(
    Outputs, BadOutputTest,
    ::testing::Values(BadOutput{"Screenshot", "--screenshot 2:/proc/shot.png", "screenshot /proc/shot.png"},
                      BadOutput{"Gif", "--record /proc/run.gif", "recording /proc/run.gif"},
                      BadOutput{"FrameFolder", "--record-frames /proc/frames", "frame folder"},
                      BadOutput{"Wav", "--audio-out /proc/run.wav", "Cannot write /proc/run.wav"},
                      BadOutput{"FolderAtTheRoot", "--screenshot 2:/no-such-folder-at-the-root/shot.png",
                                "folders are never made at the root"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signals, TerminateEndsAHeadlessRunBetweenFramesWithItsOutputs) {
  engine::testing::TempFolder tmp;
  // The program runs in the background while the shell polls err.txt up to 600 times, 0.05 s
  // apart, about 30 s plus the time grep takes. TERM is sent after that even if the message never
  // came, so the million-frame run cannot hang the test. The final wait makes the program's exit
  // status the status of the whole command.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 54x96 --frames 1000000 --data-dir " + (tmp / "data").string() +
                          " --screenshot 1:" + (tmp / "first.png").string() + " 2>" + (tmp / "err.txt").string() +
                          " & pid=$!; i=0; while [ $i -lt 600 ] && ! grep -q 'Screenshot of frame 1' " +
                          (tmp / "err.txt").string() + " 2>/dev/null; do sleep 0.05; i=$((i+1)); done; kill -TERM $pid; wait $pid";
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(status));
  // A process ended by the signal's default action would give 128 + 15 = 143 here, so 0 shows that
  // the program handled the signal and left by its normal exit.
  EXPECT_EQ(WEXITSTATUS(status), 0) << err.str();
  EXPECT_NE(err.str().find("Stopped by signal 15"), std::string::npos) << err.str();
  EXPECT_TRUE(std::filesystem::exists(tmp / "first.png"));
}

}  // namespace
