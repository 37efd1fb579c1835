// The scripted run gives the committed hash; this file is built twice, with the kernel at -O0
// and at -O2, and both builds must give the same bits.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "tests/game/sim/kernel/scripted_run.h"
#include "tests/game/sim/kernel/support.h"

namespace {

constexpr uint64_t kGoldenHash = 0x0899a7ab4c44cc9dull;

TEST(Golden, ScriptedRunHash) {
  simtest::FpTraps traps;
  int events = 0;
  const uint64_t h = simtest::ScriptedRun(240, [&](const sim::Kernel& k) {
    events += static_cast<int>(k.events().List().size());
  });
  std::printf("scripted run hash 0x%016" PRIx64 " (%d events)\n", h, events);
  EXPECT_GT(events, 20);
  EXPECT_EQ(h, kGoldenHash);
}

// The worker thread takes the upper half of the spring sweep; the bits stay the same.
TEST(Golden, ScriptedRunHashWithWorker) {
  simtest::FpTraps traps;
  EXPECT_EQ(simtest::ScriptedRun(240, [](const sim::Kernel&) {}, true), kGoldenHash);
}

}  // namespace
