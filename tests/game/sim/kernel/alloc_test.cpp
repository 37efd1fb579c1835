// A step never allocates: this executable counts every global allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/game/sim/kernel/scripted_run.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// GCC sees malloc/free pairs behind the replaced operators and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, StepsDoNotAllocate) {
  // Count allocations made inside steps only: the run's setup (and the worker's start)
  // allocates before the first step.
  for (const bool worker : {false, true}) {
    long inSteps = 0;
    long before = -1;
    int frames = 0;
    simtest::ScriptedRun(
        200,
        [&](const sim::Kernel& k) {
          (void)k;
          const long now = gAllocations.load();
          if (before >= 0) inSteps += now - before;
          ++frames;
          before = gAllocations.load();
        },
        worker);
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(inSteps, 0) << (worker ? "with" : "without") << " the worker";
  }
}

TEST(Allocation, CounterSeesAllocations) {
  const long before = gAllocations.load();
  auto* v = new std::vector<int>(100);
  delete v;
  EXPECT_GE(gAllocations.load() - before, 2);
}

}  // namespace
