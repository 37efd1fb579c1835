// The slime controller's frame allocates nothing once running: a fast finger over a body with
// 1,000 embedded objects, with every allocation of the process counted (which is why this test
// is a program of its own).
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "game/sim/slimer.h"
#include "tests/support/play_scene.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace game {
namespace {

void CircleFingerFrames(bool worker) {
  support::PlayScene p({.definitions = false, .interfaceInput = false, .audio = false, .quiet = true, .load = true});
  Slimer& s = p.S();
  s.kernel().SetWorkerEnabled(worker);
  s.bubbleFrequency = 0;  // a bubble attempt asks the interface whether it covers the spot
  s.childCount = 1000;
  s.CreateAllChildObjects();
  p.eng.scene().flushDestroyed();
  ASSERT_EQ(s.children->size(), 1000u);
  p.Frame(support::PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
  engine::InputFrame f = support::PlayScene::Touch(engine::TouchPhase::Moved, 540, 960);
  int frame = 0;
  auto circle = [&] {
    const float a = 0.2f * static_cast<float>(frame++);
    f.touches[0].position = {540 + 250 * std::cos(a), 960 + 400 * std::sin(a)};
    p.Frame(f);
  };
  // The first frames size what later ones reuse, the recording among them until its ring is full.
  while (s.captureFrames.size() < Slimer::MAX_RENDER_FRAMES && frame < 400) circle();
  ASSERT_EQ(s.captureFrames.size(), size_t{Slimer::MAX_RENDER_FRAMES});
  int checked = 0;
  for (int i = 0; i < 60; ++i) {
    const int credits = s.credits;
    const uint64_t before = gAllocations.load();
    circle();
    // A frame that pays credits stores them (the preferences store allocates).
    if (s.credits != credits) continue;
    EXPECT_EQ(gAllocations.load() - before, 0u) << "frame " << frame;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST(SlimerFrame, AllocatesNothingWhileAFingerCircles) { CircleFingerFrames(false); }

TEST(SlimerFrame, AllocatesNothingWithTheWorker) { CircleFingerFrames(true); }

}  // namespace
}  // namespace game
