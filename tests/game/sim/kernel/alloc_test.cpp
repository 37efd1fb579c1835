// A step never allocates: this executable counts every global allocation.
#include <gtest/gtest.h>

#include "tests/game/sim/kernel/scripted_run.h"
#include "tests/support/counting_new.h"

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
          const long now = support::allocationCount();
          if (before >= 0) inSteps += now - before;
          ++frames;
          before = support::allocationCount();
        },
        worker);
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(inSteps, 0) << (worker ? "with" : "without") << " the worker";
  }
}

TEST(Allocation, CounterSeesAllocations) {
  // A call of the operator itself, which the compiler may not leave out as it may a new-expression.
  const std::uint64_t before = support::allocationCount();
  void* p = ::operator new(100);
  ::operator delete(p);
  EXPECT_EQ(support::allocationCount() - before, 1u);
}

}  // namespace
