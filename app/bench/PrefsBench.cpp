// Cost per call of the key-value store: writes (each its own transaction in the log, with the
// background checkpoints and log restarts they set off) and reads (from the in-memory copy).
// Counters: the slowest single write, and the background rounds and log restarts during the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/KeyValueStore.h"
#include "game/services/SDKPlayerPrefs.h"

using engine::KeyValueStore;

namespace {

namespace fs = std::filesystem;

// An open store in a folder of its own for one benchmark, with a few hundred keys in it, about what
// a player's store holds.
class BenchStore {
 public:
  BenchStore() {
    std::string templ = (fs::temp_directory_path() / "drumlin-bench-kv-XXXXXX").string();
    if (mkdtemp(templ.data())) _dir = templ;
    KeyValueStore::Open(_dir);
    for (int i = 0; i < 300; ++i) store.SetInt(Key(i), i);
    store.SetString("text", std::string(32, 't'));
  }
  ~BenchStore() {
    KeyValueStore::Close();
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  static std::string Key(int i) { return "key_" + std::to_string(i); }

  KeyValueStore& store = KeyValueStore::Instance();

 private:
  fs::path _dir;
};

void ReportUpkeep(benchmark::State& state, const KeyValueStore& store, double slowestNs) {
  const auto upkeep = store.upkeepDone();
  state.counters["slowest_write_us"] = benchmark::Counter(slowestNs / 1000.0);
  state.counters["checkpoint_rounds"] = benchmark::Counter(upkeep.checkpoints);
  state.counters["log_restarts"] = benchmark::Counter(upkeep.logRestarts);
}

template <class Write>
void TimedWrites(benchmark::State& state, Write write) {
  BenchStore bench;
  if (!bench.store.isPersistent()) {
    state.SkipWithError("the store could not be opened");
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(BenchStore::Key(i));
  double slowest = 0;
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    write(bench.store, keys[static_cast<size_t>(i % 300)], i);
    slowest =
        std::max(slowest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    ++i;
  }
  ReportUpkeep(state, bench.store, slowest);
}

void BM_KvSetInt(benchmark::State& state) {
  TimedWrites(state, [](KeyValueStore& s, const std::string& key, int i) { s.SetInt(key, i); });
}

// SQLite leaves a page alone when a write stores the bytes it already holds, so every value differs.
void BM_KvSetString(benchmark::State& state) {
  std::string value(32, 'v');
  TimedWrites(state, [&](KeyValueStore& s, const std::string& key, int i) {
    value.replace(0, 8, std::to_string(10'000'000 + i));
    s.SetString(key, value);
  });
}

void BM_KvGetInt(benchmark::State& state) {
  BenchStore bench;
  const std::string key = BenchStore::Key(150);
  for (auto _ : state) benchmark::DoNotOptimize(bench.store.GetInt(key, -1));
}

void BM_KvGetString(benchmark::State& state) {
  BenchStore bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.store.GetString("text"));
}

void BM_KvHasKeyAbsent(benchmark::State& state) {
  BenchStore bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.store.HasKey("no such key"));
}

// The typed layer the game reads through (a kind check, then the read).
void BM_PrefsGetBoolean(benchmark::State& state) {
  BenchStore bench;
  SDKPlayerPrefs::SetBoolean("flag", true);
  for (auto _ : state) benchmark::DoNotOptimize(SDKPlayerPrefs::GetBoolean("flag", false));
}

BENCHMARK(BM_KvSetInt)->Iterations(20000);
BENCHMARK(BM_KvSetString)->Iterations(20000);
BENCHMARK(BM_KvGetInt);
BENCHMARK(BM_KvGetString);
BENCHMARK(BM_KvHasKeyAbsent);
BENCHMARK(BM_PrefsGetBoolean);

}  // namespace
