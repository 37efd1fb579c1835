/*
 * Runs coroutine sequences inside a real Engine and checks at which frame each one advances. Host
 * holds the coroutines and records their progress in marks and ticks, the state that the tests
 * compare. The fixture puts one Host into the scene, and frames() moves the engine on by fixed
 * time steps. A typical test starts a sequence, checks what ran before its first wait, then steps
 * frames and checks the rest. Some tests call step() on a Sequence themselves, where no engine
 * frame is involved.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

struct Host : Component {
  std::vector<std::string> marks;
  int ticks = 0;

  Sequence slide() {  // sets its first value before any wait
    marks.push_back("first");
    co_await nextFrame();
    marks.push_back("second");
  }
  Sequence ticker() {
    // This loop has no end, so the sequence stays alive until it is stopped or its object goes.
    // The count is one for the start plus one for each frame that resumes it.
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }
  Sequence gameWait(double s) {
    co_await waitSeconds(s);
    marks.push_back("game");
  }
  Sequence realWait(double s) {
    co_await waitRealSeconds(s);
    marks.push_back("real");
  }
  Sequence hideSelf() {
    co_await nextFrame();
    gameObject().setActive(false);  // drops this very sequence while it runs
    marks.push_back("after hide");
    // The sequence has already been dropped here, but its body runs on until it reaches this wait.
    // Nothing resumes it afterwards, so the next mark is not written.
    co_await nextFrame();
    marks.push_back("never");
  }
  // The vector is held by pointer across the waits, so it must outlive the sequence.
  Sequence build(int count, std::vector<int>* out) {  // one item per step
    for (int i = 0; i < count; ++i) {
      out->push_back(i);
      co_await nextFrame();
    }
  }
  Sequence outer() {
    marks.push_back("outer in");
    // The inner body runs up to its own wait within this call. When it ends, the outer one goes on
    // in the same frame.
    co_await inner();
    marks.push_back("outer out");
  }
  Sequence inner() {
    marks.push_back("inner 1");
    co_await waitSeconds(0.05);
    marks.push_back("inner 2");
  }
};

struct Sequences : ::testing::Test {
  Engine engine;
  Host* host = nullptr;
  // The pointer leads into the engine's scene, so it must not be used after the object is
  // destroyed. The test framework builds a new fixture for each test, so marks and ticks start
  // fresh.
  void SetUp() override { host = engine.scene().createObject("Host")->addComponent<Host>(); }
  void frames(int n, double dt = 0.025) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

}  // namespace

TEST_F(Sequences, RunAtOnceToTheirFirstWaitThenResumeAfterTheFrameStep) {
  host->startSequence(host->slide());
  EXPECT_EQ(host->marks, (std::vector<std::string>{"first"}));
  frames(1);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(engine.scene().runningSequences(), 0u);
}

TEST_F(Sequences, GameTimeFollowsTheTimeScaleRealTimeDoesNot) {
  // At half speed a frame of 0.1 s adds 0.05 s of game time. The real wait of 0.2 s therefore ends
  // in frame 2 and the game wait in frame 4.
  engine.time().setTimeScale(0.5f);
  host->startSequence(host->gameWait(0.2));
  host->startSequence(host->realWait(0.2));
  frames(1, 0.1);
  EXPECT_TRUE(host->marks.empty());
  frames(1, 0.1);  // real 0.2, game 0.1
  EXPECT_EQ(host->marks, (std::vector<std::string>{"real"}));
  frames(1, 0.1);
  EXPECT_EQ(host->marks.size(), 1u);
  frames(1, 0.1);  // game 0.2
  EXPECT_EQ(host->marks, (std::vector<std::string>{"real", "game"}));

  engine.time().setTimeScale(0);  // paused game time holds a game wait, not a real one
  // A wait of 0.01 s would end in the first 0.1 s frame if game time were moving, so the missing
  // second "game" shows that it is held.
  host->startSequence(host->gameWait(0.01));
  host->startSequence(host->realWait(0));
  frames(5, 0.1);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"real", "game", "real"}));
}

TEST_F(Sequences, DroppedWhenTheObjectIsHiddenOrDestroyed) {
  host->startSequence(host->ticker());
  frames(2);
  // One tick comes from the start and two from the frames.
  EXPECT_EQ(host->ticks, 3);
  host->gameObject().setActive(false);
  EXPECT_EQ(engine.scene().runningSequences(), 0u);
  host->gameObject().setActive(true);  // showing again does not bring it back
  frames(2);
  EXPECT_EQ(host->ticks, 3);

  log::Capture capture;
  host->gameObject().setActive(false);
  EXPECT_FALSE(host->startSequence(host->ticker()));  // refused on a hidden object
  EXPECT_TRUE(capture.contains(log::Level::Warning, "not active"));
  // The count has not moved, so a refused start does not run even the part before the first wait.
  EXPECT_EQ(host->ticks, 3);

  host->gameObject().setActive(true);
  host->startSequence(host->ticker());
  // From here on the checks go through the scene, since host may no longer point to a live object.
  engine.scene().destroy(&host->gameObject());
  frames(1);
  EXPECT_EQ(engine.scene().runningSequences(), 0u);
}

TEST_F(Sequences, HidingItsOwnObjectEndsTheRunningSequenceSafely) {
  host->startSequence(host->hideSelf());
  frames(3);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"after hide"}));
  EXPECT_EQ(engine.scene().runningSequences(), 0u);
}

TEST_F(Sequences, StopOneOrAll) {
  SequenceId a = host->startSequence(host->ticker());
  host->startSequence(host->slide());
  host->stopSequence(a);
  frames(1);
  // The ticker ran once at its start and was stopped before the frame. The slide next to it was
  // left alone and wrote both its marks.
  EXPECT_EQ(host->ticks, 1);
  EXPECT_EQ(host->marks.size(), 2u);
  host->startSequence(host->ticker());
  host->startSequence(host->gameWait(1));
  host->stopAllSequences();
  // 50 frames of 0.025 s make 1.25 s, more than the 1 s wait, so a missing "game" mark means
  // stopped and not merely still waiting.
  frames(50);
  EXPECT_EQ(host->ticks, 2);
  EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(Sequences, SteppedByHandOneWaitAtATime) {
  std::vector<int> items;
  Sequence s = host->build(3, &items);
  EXPECT_TRUE(items.empty());  // nothing runs before the first step
  s.step();
  EXPECT_EQ(items, (std::vector<int>{0}));
  s.step();
  s.step();
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
  // After three steps the body is waiting just behind its last item. It takes a fourth step to
  // leave the loop, so count items need count + 1 steps.
  EXPECT_FALSE(s.done());
  s.step();
  EXPECT_TRUE(s.done());

  // Run to the end within the calling frame, waits notwithstanding.
  std::vector<int> all;
  Sequence t = host->build(100, &all);
  while (!t.done()) t.step();
  EXPECT_EQ(all.size(), 100u);
}

TEST_F(Sequences, AnInnerSequenceRunsAtOnceAndTheOuterGoesOnAfterIt) {
  host->startSequence(host->outer());
  EXPECT_EQ(host->marks, (std::vector<std::string>{"outer in", "inner 1"}));
  frames(1);
  EXPECT_EQ(host->marks.size(), 2u);
  frames(1);  // 0.05 s of game time
  EXPECT_EQ(host->marks, (std::vector<std::string>{"outer in", "inner 1", "inner 2", "outer out"}));

  Sequence byHand = host->outer();
  // The first step goes through outer() into the wait of inner(). The second passes that wait
  // although no time has gone by, and then runs both bodies to their end.
  byHand.step();
  byHand.step();
  EXPECT_TRUE(byHand.done());
  // Dropped mid-way: the outer frame owns the inner one.
  host->startSequence(host->outer());
  host->stopAllSequences();
}

TEST_F(Sequences, EndOfFrameWaitsComeAfterRendering) {
  std::vector<std::string> order;
  struct EndHost : Component {
    std::vector<std::string>* order = nullptr;
    Sequence run() {
      order->push_back("start");
      co_await endOfFrame();
      order->push_back("eof 1");
      co_await endOfFrame();  // awaited at the end of a frame: the next frame's end
      order->push_back("eof 2");
    }
  };
  auto* h = engine.scene().createObject("E")->addComponent<EndHost>();
  // This must be set before the start, because run() writes its first entry at once.
  h->order = &order;
  engine.setHooks({.input = {}, .render = [&] { order.push_back("render"); }});
  h->startSequence(h->run());
  // If the second wait ended within the same frame as the first, "eof 2" would come before the
  // second "render".
  frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "render", "eof 1", "render", "eof 2"}));
}
