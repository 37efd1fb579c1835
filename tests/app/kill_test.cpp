// The program killed at random moments while it plays a random-touch script with a long frame
// time (many store writes): after every kill the store passes SQLite's integrity check, the
// credits never go down, no temporary file is left, and the program starts again. The moments
// come from a fixed seed; nothing here depends on how far the child got.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tests/engine/services/temp_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 108, kHeight = 192;

// One- and two-finger drags with pauses between them.
void writeRandomTouches(const fs::path& file, std::mt19937& rng) {
  std::ofstream out(file);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), length(5, 40), fingers(1, 2);
  for (int drag = 0; drag < 200; ++drag) {
    const int n = fingers(rng), frames = length(rng);
    auto frame = [&](const char* phase, bool at) {
      out << "{\"touches\":[";
      for (int f = 0; f < n; ++f) {
        out << (f ? "," : "") << "{\"index\":" << f << ",\"phase\":\"" << phase << "\"";
        if (at) out << ",\"x\":" << x(rng) << ",\"y\":" << y(rng);
        out << "}";
      }
      out << "]}\n";
    };
    frame("down", true);
    for (int k = 0; k < frames; ++k) frame("moved", true);
    frame("up", true);
    out << "{}\n{}\n";
  }
}

// The store's integrity check result and its credits.
struct StoreState {
  std::string integrity;
  int credits = 0;
};

StoreState readStore(const fs::path& file) {
  StoreState s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    s.integrity = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return s;
  }
  auto query = [db](const char* sql, auto&& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  query("PRAGMA integrity_check;", [&](sqlite3_stmt* st) {
    s.integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  });
  query("SELECT value FROM prefs WHERE key = 'credits';", [&](sqlite3_stmt* st) { s.credits = sqlite3_column_int(st, 0); });
  sqlite3_close(db);
  return s;
}

std::string temporaryFiles(const fs::path& folder) {
  std::string found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(".tmp.") != std::string::npos) found += it->path().string() + " ";
  return found;
}

pid_t startPlaying(const fs::path& data, const fs::path& script) {
  const std::string binary = std::string(SLIME_BINARY_DIR) + "/app/slime";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    ::execl(binary.c_str(), binary.c_str(), "--headless", "--size", size.c_str(), "--fixed-dt", "0.5", "--script",
            script.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(KillTest, StoreSurvivesKillsAtRandomMoments) {
  engine::testing::TempFolder tmp;
  const fs::path data = tmp / "data", script = tmp / "touches.jsonl";
  std::mt19937 rng(20261230);
  writeRandomTouches(script, rng);
  std::uniform_int_distribution<int> moment(150, 1500);  // ms after the start

  int credits = 0;
  for (int kill = 0; kill < 12; ++kill) {
    const pid_t pid = startPlaying(data, script);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (!fs::exists(data / "prefs.sqlite")) continue;  // killed before the store was made
    const StoreState s = readStore(data / "prefs.sqlite");
    EXPECT_EQ(s.integrity, "ok") << "after kill " << kill;
    EXPECT_GE(s.credits, credits) << "credits went down after kill " << kill;
    credits = std::max(credits, s.credits);
  }

  const std::string again = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy " +
                            std::string(SLIME_BINARY_DIR) + "/app/slime --headless --size 54x96 --frames 3 --data-dir " +
                            data.string() + " >/dev/null 2>&1";
  const int status = std::system(again.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the program starts after the kills";
  // A kill mid-write leaves that write's temporary file; the next start removes every one.
  EXPECT_EQ(temporaryFiles(data), "") << "after the start that follows the kills";
  EXPECT_GE(readStore(data / "prefs.sqlite").credits, credits);
  RecordProperty("credits", credits);
}

}  // namespace
