// The log's listeners with lines written from several threads at once.
#include "engine/core/log.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::log::Level;

// Keeps the thousands of Info lines off stderr while a test runs, then puts the level back to
// Info. Listeners still receive those lines.
struct QuietStderr {
  QuietStderr() { engine::log::setStderrLevel(Level::Error); }
  ~QuietStderr() { engine::log::setStderrLevel(Level::Info); }
};

// Joins the threads before it returns, so the caller can count lines at once.
void LogFromThreads(int threads, int linesEach) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([=] {
      for (int i = 0; i < linesEach; ++i) engine::log::info("worker line");
    });
  for (auto& t : pool) t.join();
}

TEST(Log, CaptureKeepsEveryLineFromEveryThread) {
  QuietStderr quiet;
  engine::log::Capture capture;
  LogFromThreads(4, 2000);
  EXPECT_EQ(capture.lines().size(), 8000u);
  EXPECT_TRUE(capture.contains(Level::Info, "worker line"));
}

TEST(Log, NoListenerCallAfterRemoveReturned) {
  QuietStderr quiet;
  std::atomic<bool> stop{false};
  std::vector<std::thread> pool;
  for (int t = 0; t < 3; ++t)
    pool.emplace_back([&] {
      while (!stop) engine::log::info("busy");
    });
  for (int round = 0; round < 200; ++round) {
    // Waiting for a first call proves the listener was live before its removal.
    std::atomic<int> calls{0};
    // Owned by the listener too, through the by-value capture. It is set only after removeListener
    // returns, so a call beginning later raises lateCalls.
    auto removed = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> lateCalls{0};
    const int handle = engine::log::addListener([&, removed](Level, std::string_view) {
      ++calls;
      if (*removed) ++lateCalls;
    });
    while (calls == 0) std::this_thread::yield();
    engine::log::removeListener(handle);
    *removed = true;
    // Lines keep coming; none reaches the removed listener.
    for (int i = 0; i < 50; ++i) engine::log::info("after removal");
    ASSERT_EQ(lateCalls, 0) << "round " << round;
  }
  stop = true;
  for (auto& t : pool) t.join();
}

TEST(Log, AListenerMayLogAndRemoveItself) {
  QuietStderr quiet;
  engine::log::Capture capture;
  int handle = 0;
  int calls = 0;
  // handle is captured by reference because its value is known only after addListener returns. The
  // nested log call enters this listener again, with another text, so the recursion ends there and
  // calls is 2.
  handle = engine::log::addListener([&](Level, std::string_view line) {
    ++calls;
    if (line == "first") {
      engine::log::info("from the listener");
      engine::log::removeListener(handle);
    }
  });
  engine::log::info("first");
  engine::log::info("second");
  EXPECT_EQ(calls, 2);  // "first" and the listener's own line, nothing after its removal
  EXPECT_TRUE(capture.contains("from the listener"));
  EXPECT_TRUE(capture.contains("second"));
}

}  // namespace
