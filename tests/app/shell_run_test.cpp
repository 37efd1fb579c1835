// The program run headless from a fresh data folder: the first start's consent, demo and menu by
// touch script, the second start straight to the menu, and a sound switched off that stays off.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/services/preferences.h"
#include "tests/engine/services/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts the program on a data folder inside the test's temporary folder and checks what persists
// from one start to the next. One helper runs the program and returns its exit code with its
// stderr, another reads a stored integer, and a third measures how loud the recorded sound is. The
// store is opened only while the program is not running.
struct Outcome {
  int code;
  std::string err;
};

// The program headless at 540 x 960 on the data folder with extra arguments.
Outcome Slime(const fs::path& tmp, const std::string& args) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 540x960 --data-dir " + (tmp / "data").string() + " " + args +
                          " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  // A run that did not exit normally gives -1, which no test accepts as success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

int StoredInt(const fs::path& tmp, const char* key) {
  auto prefs = engine::Preferences::open(tmp / "data" / "prefs.sqlite");
  // A missing key gives -1 and a store that cannot be opened gives -2, so a failed comparison with
  // 1 shows which of the two happened.
  return prefs.store ? prefs.store->getInt(key, -1) : -2;
}

// The largest sample magnitude of a 16-bit WAV file's data.
int Loudest(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loudest = 0;
  // Samples are read from byte 44, the length of the plain WAV header. The i + 1 bound drops an
  // odd last byte, and a file with no samples gives 0.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first. The unsigned casts stop a byte of 0x80 or more from spreading its
    // sign into the other: FE FF becomes 0xFFFE, which is -2, so its magnitude is 2.
    const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    loudest = std::max(loudest, std::abs(int(v)));
  }
  return loudest;
}

TEST(ShellRun, FirstStartConsentsWatchesTheDemoAndTheSecondStartOpensTheMenu) {
  engine::testing::TempFolder tmp;
  const std::string script = std::string(SLIME_SOURCE_DIR) + "/content/scripts/first-start.jsonl";
  const Outcome first = Slime(tmp.path(), "--hold-scene-load 30 --script " + script);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(StoredInt(tmp.path(), "Policy"), 1) << "accepted on the consent panel";
  EXPECT_EQ(StoredInt(tmp.path(), "DemoDone"), 1) << first.err;
  EXPECT_NE(first.err.find(".......First time"), std::string::npos);

  // The same temporary folder is used again, so this start finds what the first one stored. Its
  // err.txt replaces the first run's, so the searches below see only the second run's messages.
  const Outcome second = Slime(tmp.path(), "--frames 20");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.err.find("Not First time"), std::string::npos) << "no demo the second time";
  EXPECT_EQ(second.err.find("First time"), std::string::npos);
}

TEST(ShellRun, SoundSwitchedOffStaysOffAfterARestart) {
  const std::string script = std::string(SLIME_SOURCE_DIR) + "/content/scripts/demo-touches.jsonl";
  // The pass with 0 is the control: it shows that the same script does produce sound, so silence
  // in the pass with 1 comes from the stored setting.
  for (int audioOff : {0, 1}) {
    engine::testing::TempFolder tmp;
    fs::create_directories(tmp / "data");
    {
      // The inner block destroys this handle before the program is started on the same store.
      auto prefs = engine::Preferences::open(tmp / "data" / "prefs.sqlite");
      ASSERT_TRUE(prefs.store) << prefs.error;
      ASSERT_TRUE(prefs.store->setInt("Audio", audioOff));
      ASSERT_TRUE(prefs.store->setInt("DemoDone", 1));
    }
    const Outcome run = Slime(tmp.path(), "--script " + script + " --audio-out " + (tmp / "out.wav").string());
    ASSERT_EQ(run.code, 0) << run.err;
    if (audioOff) EXPECT_EQ(Loudest(tmp / "out.wav"), 0) << "the stored choice is applied at start";
    else EXPECT_GT(Loudest(tmp / "out.wav"), 0) << "the played slime is heard";
  }
}

}  // namespace
