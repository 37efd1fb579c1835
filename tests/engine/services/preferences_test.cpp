/*
 * Tests the SQLite-backed preferences store: typed values with defaults, persistence across a
 * reopen, and behaviour when writes are refused or the writing process dies. Tests that care about
 * the file open it again through a second store, because the first one also keeps refused values
 * in memory and could hide what was never written. The others use an in-memory store. Log lines
 * are checked through a Capture, which must exist before the call that logs.
 */
#include "engine/services/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "tests/engine/services/temp_folder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;

// A failed open is recorded with its reason but does not stop the caller, so the kill test checks
// the pointer before using it.
std::unique_ptr<Preferences> openOrFail(const std::filesystem::path& file, PreferencesOptions options = {}) {
  PreferencesOpenResult r = Preferences::open(file, options);
  EXPECT_TRUE(r) << r.error;
  return std::move(r.store);
}

// Runs SQLite's own check over a connection separate from the store. The result is "ok" for a
// sound file, otherwise the first problem reported, or "cannot open".
std::string integrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  // Read-only, so a missing file is an error here and is not created by the check.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr);
    // Copied into the string now, because finalizing the statement frees the column text.
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  // Runs after a failed open too, since SQLite usually hands out a handle even then.
  sqlite3_close(db);
  return out;
}

TEST(Preferences, ValuesAndDefaultsSurviveAReopen) {
  TempFolder dir;
  const auto file = dir / "prefs.sqlite";
  {
    auto p = openOrFail(file);
    EXPECT_EQ(p->getInt("credits"), 0);
    EXPECT_EQ(p->getInt("SlimePurchase-x", -1), -1);
    EXPECT_EQ(p->getFloat("appVersion", 2.0f), 2.0f);
    EXPECT_EQ(p->getString("FirstRunTime"), "");
    EXPECT_FALSE(p->hasKey("credits"));
    EXPECT_TRUE(p->setInt("credits", 2147483647));
    EXPECT_TRUE(p->setInt("negative", -5));
    EXPECT_TRUE(p->setFloat("appVersion", 1.5f));
    // Printed with a fixed number of decimals this would become 0, so the exact comparison after
    // the reopen shows that small floats keep their value.
    EXPECT_TRUE(p->setFloat("tiny", 1e-30f));
    // The quotes and the SQL text would break a statement that had the value pasted in unescaped.
    EXPECT_TRUE(p->setString("slimeName", "Blue \xD7\xA9 'quoted'; DROP TABLE prefs;--"));
    EXPECT_TRUE(p->setString("empty", ""));
    EXPECT_TRUE(p->setInt("gone", 1));
    EXPECT_TRUE(p->deleteKey("gone"));
    p->save();
  }
  auto p = openOrFail(file);
  EXPECT_EQ(p->getInt("credits"), 2147483647);
  EXPECT_EQ(p->getInt("negative"), -5);
  EXPECT_EQ(p->getFloat("appVersion"), 1.5f);
  EXPECT_EQ(p->getFloat("tiny"), 1e-30f);
  EXPECT_EQ(p->getString("slimeName"), "Blue \xD7\xA9 'quoted'; DROP TABLE prefs;--");
  EXPECT_TRUE(p->hasKey("empty"));
  // A stored empty string is a value, so the default must not take its place.
  EXPECT_EQ(p->getString("empty", "default"), "");
  EXPECT_FALSE(p->hasKey("gone"));
  EXPECT_TRUE(p->deleteAll());
  EXPECT_FALSE(p->hasKey("credits"));
  // Closes the store first, so the next check reads what was committed to the file.
  p.reset();
  EXPECT_FALSE(openOrFail(file)->hasKey("slimeName")) << "delete all is committed";
}

TEST(Preferences, AnotherKindsGetterGivesTheDefaultAndWarns) {
  auto p = Preferences::inMemory();
  p->setFloat("f", 2.5f);
  log::Capture capture;
  EXPECT_EQ(p->getInt("f", 7), 7);
  EXPECT_TRUE(capture.contains(log::Level::Warning, "\"f\" holds a float"));
  EXPECT_EQ(p->getString("f", "d"), "d");
  // A set of another kind replaces value and kind.
  p->setInt("f", 3);
  EXPECT_EQ(p->getInt("f"), 3);
  EXPECT_EQ(p->getFloat("f", -1.0f), -1.0f);
}

TEST(Preferences, FailedWriteIsLoggedAndKeptUntilItCanBeWritten) {
  TempFolder dir;
  const auto file = dir / "prefs.sqlite";
  // A short wait for the lock keeps each refused write below quick.
  auto p = openOrFail(file, {.busyTimeoutMs = 10});
  ASSERT_TRUE(p->setInt("credits", 100));

  // Another connection holds the write lock, so every write of ours fails.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
  // Reading stays possible, which the reopen below relies on.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    log::Capture capture;
    EXPECT_FALSE(p->setInt("credits", 200));
    EXPECT_FALSE(p->setString("new", "x"));
    // A refused deleteAll leaves this run's values alone: credits still reads 200 afterwards and
    // "new" still reads "x".
    EXPECT_FALSE(p->deleteAll());
    EXPECT_TRUE(capture.contains(log::Level::Error, "preference write \"credits\" failed"));
    EXPECT_EQ(p->getInt("credits"), 200) << "the run goes on with the refused value";
    EXPECT_EQ(p->getString("new"), "x");
    EXPECT_TRUE(p->hasUnsaved());
    EXPECT_FALSE(p->writeUnsaved());
  }
  EXPECT_EQ(openOrFail(file)->getInt("credits"), 100) << "the file still holds what it held";
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(p->writeUnsaved()) << "the store works again once the lock is gone";
  EXPECT_FALSE(p->hasUnsaved());
  EXPECT_EQ(openOrFail(file)->getString("new"), "x");
  EXPECT_TRUE(p->setInt("credits", 300));
  p.reset();
  EXPECT_EQ(openOrFail(file)->getInt("credits"), 300);
}

TEST(Preferences, NotANumberIsRefused) {
  auto p = Preferences::inMemory();
  p->setFloat("v", 1.0f);
  log::Capture capture;
  // The refused value must not disturb the old one, so "v" still reads 1. Infinity, in contrast,
  // is accepted.
  EXPECT_FALSE(p->setFloat("v", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(p->getFloat("v"), 1.0f);
  EXPECT_TRUE(capture.contains(log::Level::Error, "\"v\""));
  EXPECT_TRUE(p->setFloat("inf", std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(std::isinf(p->getFloat("inf")));
}

TEST(Preferences, OpenFailureNamesTheFile) {
  TempFolder dir;
  ASSERT_TRUE(writeFileAtomic(dir / "file", "x"));
  PreferencesOpenResult r = Preferences::open(dir / "file" / "prefs.sqlite");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("prefs.sqlite"), std::string::npos) << r.error;
  // A different failure from the one above: this path can be opened, but its bytes are no SQLite
  // database.
  ASSERT_TRUE(writeFileAtomic(dir / "garbage.sqlite", std::string(4096, 'g')));
  EXPECT_FALSE(Preferences::open(dir / "garbage.sqlite"));
}

TEST(Preferences, SurvivesKillOfAWritingProcess) {
  TempFolder dir;
  const auto file = dir / "prefs.sqlite";
  // The file is kept between rounds, so rounds two and three open a store whose last writer was
  // killed. The parent waits for an index of at least 40, 100 and 160 before the kill.
  for (int round = 0; round < 3; ++round) {
    // The child sends an index only after its three sets have returned, so each index the parent
    // reads stands for values that must be in the file.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // Opened after the fork, because an SQLite connection must not be carried into a child
      // process. The parent's own store closes at the end of each round, before the next fork.
      PreferencesOpenResult r = Preferences::open(file);
      if (!r) ::_exit(3);
      for (std::int32_t i = 0;; ++i) {
        r.store->setInt("round" + std::to_string(round) + "-" + std::to_string(i), i);
        r.store->setInt("last", i);
        // The length runs from 100 to 999 bytes, so the same key is rewritten at changing sizes.
        r.store->setString("text", std::string(static_cast<std::size_t>(100 + i % 900), 't'));
        if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    // Let the child commit a few dozen rounds, then kill it in the middle of whatever it does.
    std::int32_t reported = -1, value = 0;
    while (reported < 40 + round * 60 && ::read(pipeFds[0], &value, sizeof value) == sizeof value) reported = value;
    ::kill(child, SIGKILL);
    // The child is waited for before the pipe is drained. With both write ends closed the last
    // read meets end of file, so the loop ends and reported holds the last index sent.
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFds[0], &value, sizeof value) == sizeof value) reported = value;
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);

    EXPECT_EQ(integrityCheck(file), "ok");
    auto p = openOrFail(file);
    ASSERT_TRUE(p);
    // May be greater than reported: the child can commit one more index and die before sending it.
    EXPECT_GE(p->getInt("last", -1), reported) << "every reported set was committed";
    for (std::int32_t i = 0; i <= reported; ++i)
      ASSERT_EQ(p->getInt("round" + std::to_string(round) + "-" + std::to_string(i), -1), i);
  }
}

}  // namespace
}  // namespace engine
