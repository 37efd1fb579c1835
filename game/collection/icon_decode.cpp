/*
 * Fills the caller's jobs in place and returns once the whole batch is done; workers take the next
 * index from a shared counter, so a slow icon holds up one thread.
 */
#include "game/collection/icon_decode.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace game {

namespace {

void Decode(IconJob& job) {
  engine::FileBytes f = engine::readFile(job.path);
  if (!f) {
    job.readError = f.error;
    return;
  }
  job.image = engine::decodeImage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()));
}

}  // namespace

void DecodeIcons(std::span<IconJob> jobs, int threads, const ThreadStarter& start) {
  const size_t n = jobs.size();
  size_t workers = threads > 0 ? static_cast<size_t>(threads)
                               : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  // One worker per four icons, rounded up: 9 icons allow (9 + 3) / 4 = 3 workers, while 4 or fewer
  // stay on the calling thread.
  workers = std::min(workers, (n + 3) / 4);
  if (workers <= 1) {
    for (IconJob& job : jobs) Decode(job);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(workers);
  auto work = [&] {
    // The atomic increment hands out an index once, so no two threads write the same job.
    for (size_t i = next++; i < n; i = next++) Decode(jobs[i]);
  };
  for (size_t w = 0; w < workers; ++w) {
    try {
      pool.push_back(start ? start(work) : std::thread(work));
    } catch (const std::system_error& e) {
      // The workers already running and this thread share what is left.
      engine::log::warningf("Icon decoding: cannot start a worker ({}); decoding on {} thread(s)", e.what(),
                            pool.size() + 1);
      work();
      break;
    }
  }
  // The workers use `next` and `jobs` by reference, so they must end before this function returns.
  for (auto& t : pool) t.join();
}

}  // namespace game
