// The kernel's helper thread: a job slot and two counters, each waited on with
// std::atomic::wait, so neither side spins while the other works or idles.
#include <cfenv>

#include "game/sim/kernel/kernel.h"

namespace sim {
namespace {

// The enabled floating-point traps of the calling thread (glibc), 0 elsewhere.
int EnabledTraps() {
#if defined(__GLIBC__)
  return fegetexcept();
#else
  return 0;
#endif
}

void SetTraps(int traps) {
#if defined(__GLIBC__)
  if (fegetexcept() == traps) return;
  fedisableexcept(FE_ALL_EXCEPT);
  if (traps) {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(traps);
  }
#else
  (void)traps;
#endif
}

}  // namespace

bool WorkerAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

Worker::Worker() : thread_([this] { Loop(); }) {}

Worker::~Worker() {
  stop_ = true;
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void Worker::Run(Job job, const void* arg) {
  job_ = job;
  arg_ = arg;
  traps_ = EnabledTraps();
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
}

void Worker::Wait() {
  const uint32_t target = posted_.load(std::memory_order_relaxed);
  for (uint32_t d = done_.load(std::memory_order_acquire); d != target;
       d = done_.load(std::memory_order_acquire)) {
    done_.wait(d, std::memory_order_acquire);
  }
}

void Worker::Loop() {
  uint32_t seen = 0;
  for (;;) {
    posted_.wait(seen, std::memory_order_acquire);
    seen = posted_.load(std::memory_order_acquire);
    if (stop_) return;
    SetTraps(traps_);
    job_(arg_);
    done_.store(seen, std::memory_order_release);
    done_.notify_one();
  }
}

}  // namespace sim
