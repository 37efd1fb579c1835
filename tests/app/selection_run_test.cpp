// The program run headless with a touch script: the Slimes button opens the selection grid, a
// category tab jumps to its header, an entry the player can afford is bought and then played.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/services/preferences.h"
#include "tests/engine/services/temp_folder.h"

namespace {

// Screen points of the 270 x 480 run (origin bottom left, y up).
struct Tap {
  int frame;
  float x, y;
};

// A tap is a press on one frame and a lift two frames later.
std::string touchScript(std::initializer_list<Tap> taps, int frames) {
  std::vector<std::string> lines(static_cast<size_t>(frames));
  for (const Tap& t : taps) {
    lines[static_cast<size_t>(t.frame)] =
        nlohmann::json{{"touches", {{{"index", 0}, {"phase", "down"}, {"x", t.x}, {"y", t.y}}}}}.dump();
    lines[static_cast<size_t>(t.frame + 2)] = nlohmann::json{{"touches", {{{"index", 0}, {"phase", "up"}}}}}.dump();
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(SelectionRun, TheGridOpensAndAnAffordableSlimeIsBoughtAndPlayed) {
  engine::testing::TempFolder tmp;
  const auto data = tmp / "data";
  std::filesystem::create_directories(data);
  {
    auto prefs = engine::Preferences::open(data / "prefs.sqlite");
    ASSERT_TRUE(prefs.store) << prefs.error;
    ASSERT_TRUE(prefs.store->setInt("credits", 5000));
  }
  // Slimes, "Classic", the 1,500 entry (milky), "Unlock"; then Slimes, "Classic" and the bought entry.
  constexpr float kSlimes[] = {40, 47}, kClassic[] = {151, 420.5f}, kMilky[] = {52.5f, 211.5f}, kUnlock[] = {135, 167.5f};
  const int frames = 185;
  std::ofstream(tmp / "taps.jsonl") << touchScript({{40, kSlimes[0], kSlimes[1]},
                                                    {55, kClassic[0], kClassic[1]},
                                                    {92, kMilky[0], kMilky[1]},
                                                    {105, kUnlock[0], kUnlock[1]},
                                                    {120, kSlimes[0], kSlimes[1]},
                                                    {135, kClassic[0], kClassic[1]},
                                                    {172, kMilky[0], kMilky[1]}},
                                                   frames);
  // Pictures of the open grid, the unlock panel and the slime played afterwards, to look at.
  const std::filesystem::path shots = std::filesystem::path(SLIME_BINARY_DIR) / "scene-screenshots";
  std::filesystem::create_directories(shots);
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                          "/app/slime --headless --size 270x480 --frames " + std::to_string(frames) + " --data-dir " +
                          data.string() + " --script " + (tmp / "taps.jsonl").string() + " --screenshot 90:" +
                          (shots / "run-selection.png").string() + " --screenshot 103:" +
                          (shots / "run-unlock.png").string() + " --screenshot " + std::to_string(frames) + ":" +
                          (shots / "run-switched.png").string() + " >/dev/null 2>" + (tmp / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(tmp / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err.str();

  auto prefs = engine::Preferences::open(data / "prefs.sqlite");
  ASSERT_TRUE(prefs.store) << prefs.error;
  EXPECT_EQ(prefs.store->getInt("SlimePurchase-milky", -1), 1) << "bought, then played once";
  EXPECT_EQ(prefs.store->getString("slimeName"), "milky");
  EXPECT_LE(prefs.store->getInt("credits"), 5000 - 1500 + 500) << "the price was paid";
  std::stringstream events;
  events << std::ifstream(data / "analytics.jsonl").rdbuf();
  EXPECT_NE(events.str().find(R"("purchased":1,"slime":"milky")"), std::string::npos)
      << events.str();
}

}  // namespace
