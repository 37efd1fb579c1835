#include "game/collection/icon_decode.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

void DecodeIcons(std::span<IconJob> jobs, int threads) {
  const size_t n = jobs.size();
  size_t workers = threads > 0 ? static_cast<size_t>(threads)
                               : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  workers = std::min(workers, (n + 3) / 4);
  if (workers <= 1) {
    for (IconJob& job : jobs) Decode(job);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) Decode(jobs[i]);
    });
  for (auto& t : pool) t.join();
}

}  // namespace game
