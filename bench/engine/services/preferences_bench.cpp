// Cost of one preference set with its commit, and of a read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services/preferences.h"

namespace {

// Times single calls on a preference store: integer and string writes against a database file in a
// temporary folder, and reads against a store held in memory. Each write benchmark makes its own
// folder and deletes it at the end.
std::filesystem::path freshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "slime-bench-XXXXXX").string();
  // mkdtemp overwrites the X characters inside pattern itself, so the string holds the real folder
  // name afterwards.
  return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

void BM_PreferenceSetInt(benchmark::State& state) {
  const auto dir = freshFolder();
  auto store = engine::Preferences::open(dir / "prefs.sqlite").store;
  std::int32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->setInt("credits", ++i));
  // Release the store before deleting the folder that holds its file.
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceSetInt);

void BM_PreferenceSetString(benchmark::State& state) {
  const auto dir = freshFolder();
  auto store = engine::Preferences::open(dir / "prefs.sqlite").store;
  const std::string value(64, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(store->setString("slimeName", value));
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceSetString);

void BM_PreferenceGetInt(benchmark::State& state) {
  auto store = engine::Preferences::inMemory();
  for (int k = 0; k < 200; ++k) store->setInt("SlimePurchase-" + std::to_string(k), k);
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("SlimePurchase-150", -1));
}
BENCHMARK(BM_PreferenceGetInt);

}  // namespace
