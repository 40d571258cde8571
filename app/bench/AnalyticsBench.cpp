// Cost per call of the analytics store on the main thread: a level end as GameAnalytics sends it
// (an event with three parameters, its own transaction in the log) and an ad impression record
// (fifteen parameters). Counter: the slowest single call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/services/GameAnalytics.h"
#include "platform/analytics/AnalyticsStore.h"

namespace {

namespace fs = std::filesystem;
using platform::AnalyticsStore;

// Gives one benchmark run its own analytics store in a new temporary directory. Construction opens
// the store before it lets GameAnalytics log, and destruction undoes both.
class BenchAnalytics {
 public:
  BenchAnalytics() {
    std::string templ = (fs::temp_directory_path() / "drumlin-bench-analytics-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of templ.
    if (mkdtemp(templ.data())) _dir = templ;
    opened = AnalyticsStore::Open(_dir);
    GameAnalytics::SetIsFirebaseInitialized(true);
  }
  ~BenchAnalytics() {
    // Logging is switched off before the store closes, and the store closes before its directory
    // is deleted.
    GameAnalytics::SetIsFirebaseInitialized(false);
    AnalyticsStore::Close();
    std::error_code ec;
    // With the error_code overload a failed delete is reported in ec rather than thrown out of the
    // destructor.
    fs::remove_all(_dir, ec);
  }
  bool opened = false;

 private:
  fs::path _dir;
};

// Calls get indexes from 0 up, and both clock reads add to the library's own time per iteration.
template <class Call>
void TimedCalls(benchmark::State& state, Call call) {
  BenchAnalytics bench;
  if (!bench.opened) {
    state.SkipWithError("the analytics store could not be opened");
    return;
  }
  double slowest = 0;
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    call(i++);
    slowest =
        std::max(slowest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["slowest_call_us"] = benchmark::Counter(slowest / 1000.0);
}

void BM_AnalyticsLevelEnd(benchmark::State& state) {
  TimedCalls(state, [](int i) {
    // The parameter list is built inside the timed call, so its strings count towards the cost;
    // the index makes each call's level different.
    GameAnalytics::LogEventFirebase(
        "stage_end", {{"type_pass", std::string("Win")}, {"level", int64_t{i}}, {"time_progress", std::string("37")}});
  });
}

void BM_AnalyticsAdImpression(benchmark::State& state) {
  std::vector<AnalyticsParameter> params;
  for (const char* name :
       {"ad_id", "mediation", "ad_network", "ad_type", "placement", "country", "currency", "position"})
    params.push_back({name, std::string("value")});
  params.push_back({"ad_revenue", 0.0125});
  for (const char* name : {"bannerimpressioncount", "intersimpressioncount", "rewardimpressioncount", "daysFromInstall",
                           "timeEngageToday", "stageReached"})
    params.push_back({name, int64_t{3}});
  // params is built once outside the timing and captured by reference, which holds because
  // TimedCalls returns before it goes out of scope.
  TimedCalls(state, [&](int) { GameAnalytics::LogEventFirebase("ads_impression", params); });
}

BENCHMARK(BM_AnalyticsLevelEnd)->Iterations(10000);
BENCHMARK(BM_AnalyticsAdImpression)->Iterations(10000);

}  // namespace
