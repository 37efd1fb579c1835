// Reading and writing a typical slime file (two materials), from and to memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "game/data/nrbf/nrbf.h"
#include "game/data/slime_file.h"

namespace {

// Binary mode keeps the bytes unchanged. If the file cannot be opened the result is an empty
// string and nothing is reported here.
std::string typicalFile() {
  std::ifstream f(std::string(SLIME_SOURCE_DIR) + "/tests/game/data/fixtures/typical.slm", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The span only views the string, which must outlive every use of it.
std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_ReadTypical(benchmark::State& state) {
  engine::log::setStderrLevel(engine::log::Level::Error);
  const std::string file = typicalFile();
  for (auto _ : state) {
    auto r = game::ParseSlimeFile(bytes(file));
    if (!r) state.SkipWithError("typical.slm did not read");
    benchmark::DoNotOptimize(r);
  }
  // Total input bytes let the library report throughput beside the time per read.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadTypical);

// The stream codec alone, without mapping to the record.
void BM_ReadTypicalGraphOnly(benchmark::State& state) {
  const std::string file = typicalFile();
  for (auto _ : state) {
    // The codec's data starts after the slime file's own header, so that many bytes are skipped
    // first.
    auto r = game::nrbf::read(bytes(file).subspan(game::SLIME_HEADER_SIZE), game::SlimeStreamLimits());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadTypicalGraphOnly);

// Mapping a read graph to the record, without the stream reader.
void BM_MapTypical(benchmark::State& state) {
  const std::string file = typicalFile();
  // The graph is read once, before the loop, so that the iterations time the mapping alone.
  auto g = game::nrbf::read(bytes(file).subspan(game::SLIME_HEADER_SIZE), game::SlimeStreamLimits());
  for (auto _ : state) {
    auto r = game::SlimeFromGraph(g.graph, file.size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MapTypical);

void BM_WriteTypical(benchmark::State& state) {
  engine::log::setStderrLevel(engine::log::Level::Error);
  // The temporary string lives until the end of this statement, long enough for the parser to read
  // through the span.
  const auto data = game::ParseSlimeFile(bytes(typicalFile()));
  if (!data) {
    state.SkipWithError("typical.slm did not read");
    return;
  }
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out = game::WriteSlimeFile(*data.data);
    // Every iteration writes the same record, so the last size stands for all of them in the
    // throughput below.
    size = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteTypical);

}  // namespace
