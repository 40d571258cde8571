/*
 * Tests the ExtensionClass helpers for cached coroutine waits and for random picks from
 * collections and enumerations. The wait tests compare the addresses of returned waits and the
 * cache count, then run Waiter coroutines and compare the frames on which they resumed. The random
 * tests restart the engine through Reseed so that draws begin from a known seed, then check
 * spread, repeatability, result sizes and the handling of empty or negative input.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/BalloonBodyPart.h"
#include "game/core/ExtensionClass.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Two ways of having nothing to pick: NoValues is registered below with an empty list, while
// NotRegistered is not registered here at all.
enum class NoValues {};
enum class NotRegistered { A, B };
Registrar reg([] { RegisterEnum<NoValues>("TestNoValues", {}); });

// Records the frame on which each cached wait ends.
class Waiter : public Behaviour {
 public:
  std::vector<int64_t> resumed;
  // Asks for the wait again on each pass instead of keeping a reference, so repeated waits go
  // through the cache too.
  Coroutine Repeat(float seconds, int times) {
    for (int i = 0; i < times; ++i) {
      co_await ExtensionClass::GetWaitForSeconds(seconds);
      resumed.push_back(Time::frameCount());
    }
  }
  Coroutine Realtime(float seconds) {
    co_await ExtensionClass::GetWaitForSecondsRealtime(seconds);
    resumed.push_back(Time::frameCount());
  }
};

using ExtensionClassWaitTest = testing_support::EngineTest;

TEST_F(ExtensionClassWaitTest, EqualDurationsShareOneWait) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float a, b;
    bool same;
  };
  // NaN does not equal itself, so a plain float comparison would miss its entry, while 0 and -0
  // compare equal and must share one. The 1e-7 case shows that short waits are not rounded to
  // zero; its trace prints 0.000000 for both values.
  for (const Case& c : {Case{0.5f, 0.5f, true}, Case{0.5f, 0.6f, false}, Case{0.0f, -0.0f, true}, Case{nan, nan, true},
                        Case{1e-7f, 0.0f, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    // Comparing addresses tests identity: two separate waits of equal length would fail here.
    EXPECT_EQ(&ExtensionClass::GetWaitForSeconds(c.a) == &ExtensionClass::GetWaitForSeconds(c.b), c.same);
    EXPECT_EQ(&ExtensionClass::GetWaitForSecondsRealtime(c.a) == &ExtensionClass::GetWaitForSecondsRealtime(c.b),
              c.same);
  }
  EXPECT_FLOAT_EQ(ExtensionClass::GetWaitForSeconds(0.6f).seconds(), 0.6f);
  // Asking again, any number of times, makes nothing new.
  const size_t before = ExtensionClass::CachedWaitCount();
  // Both 0.5 and NaN were requested by the cases above, so these calls must all find existing
  // entries.
  for (int i = 0; i < 100; ++i) ExtensionClass::GetWaitForSeconds(0.5f);
  ExtensionClass::GetWaitForSeconds(nan);
  EXPECT_EQ(ExtensionClass::CachedWaitCount(), before);
}

TEST_F(ExtensionClassWaitTest, RoutinesSharingACachedWaitEachResumeOnTheirOwnFrame) {
  // 0.25 s at 60 frames per second is 15 frames.
  auto* early = GameObject::Create("Early")->AddComponent<Waiter>();
  auto* late = GameObject::Create("Late")->AddComponent<Waiter>();
  early->StartCoroutine(early->Repeat(0.25f, 3));
  // Counted after the first routine has started, so an unchanged count at the end means that
  // neither its later passes nor the second routine added a wait.
  const size_t cached = ExtensionClass::CachedWaitCount();
  Frames(5);
  // Starting 5 frames in, this routine resumes at 5 + 15 = 20 and 20 + 15 = 35. Progress kept
  // inside the shared wait would mix up the two schedules.
  late->StartCoroutine(late->Repeat(0.25f, 2));
  Frames(45);
  EXPECT_EQ(early->resumed, (std::vector<int64_t>{15, 30, 45}));
  EXPECT_EQ(late->resumed, (std::vector<int64_t>{20, 35}));
  EXPECT_EQ(ExtensionClass::CachedWaitCount(), cached);
}

TEST_F(ExtensionClassWaitTest, GameTimeWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
  auto* game = GameObject::Create("Game")->AddComponent<Waiter>();
  auto* real = GameObject::Create("Real")->AddComponent<Waiter>();
  // At half speed, 0.25 s of game time takes 0.5 s of real time, which is 30 frames; the realtime
  // wait still ends at frame 15.
  Time::SetTimeScale(0.5f);
  game->StartCoroutine(game->Repeat(0.25f, 1));
  real->StartCoroutine(real->Realtime(0.25f));
  Frames(40);
  EXPECT_EQ(game->resumed, (std::vector<int64_t>{30}));
  EXPECT_EQ(real->resumed, (std::vector<int64_t>{15}));

  // With game time standing still, the wait cannot end, even over 120 frames. The earlier result
  // is cleared first so that an empty list proves it.
  Time::SetTimeScale(0);
  game->resumed.clear();
  game->StartCoroutine(game->Repeat(0.25f, 1));
  Frames(120);
  EXPECT_TRUE(game->resumed.empty());
}

class ExtensionClassRandomTest : public testing_support::EngineTest {
 protected:
  // The seed is passed in through Init, so the running engine has to be shut down first. The new
  // engine stays up for the rest of the test.
  static void Reseed(uint64_t seed) {
    engine::Engine::Shutdown();
    EngineConfig config;
    config.seed = seed;
    engine::Engine::Init(config);
  }
};

TEST_F(ExtensionClassRandomTest, PicksAreUniformForEverySeed) {
  const std::vector<int> five = {10, 11, 12, 13, 14};
  const std::vector<int> three = {1, 2, 3};
  struct Case {
    const char* what;
    int draws;
    // Gives each result as text, so that numbers, enum values and whole orders can be counted in
    // the same map.
    std::function<std::string()> draw;
    size_t outcomes;
  };
  // Draws are 1000 times the outcomes, as in 6000 for the 3! = 6 orders of three elements. The
  // last two cases look at one position of a multi-element result, where a biased partial shuffle
  // would show.
  const std::vector<Case> cases = {
      {"PickRandom of five", 5000, [&] { return std::to_string(ExtensionClass::PickRandom(five)); }, 5},
      {"GetRandomEnumValue of the body parts", 15000,
       [] { return std::to_string(static_cast<int>(*ExtensionClass::GetRandomEnumValue<BalloonBodyPart>())); }, 15},
      {"Shuffle of three (as an order)", 6000,
       [&] {
         std::string order;
         for (int v : ExtensionClass::Shuffle(three)) order += std::to_string(v);
         return order;
       },
       6},
      {"PickRandom(2) of five (first pick)", 5000,
       [&] { return std::to_string(ExtensionClass::PickRandom(five, 2).front()); }, 5},
      {"RandomizeCollection(2) of five (second pick)", 5000,
       [&] { return std::to_string(ExtensionClass::RandomizeCollection(five, 2)[1]); }, 5},
  };
  for (uint64_t seed : {1ull, 7ull, 12345ull}) {
    // Reseeding happens once per seed, not per case, so each case continues from the state the
    // previous one left.
    Reseed(seed);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      std::map<std::string, int> counts;
      for (int i = 0; i < c.draws; ++i) ++counts[c.draw()];
      // An outcome that was never drawn has no map entry and would escape the loop below; the size
      // check catches it.
      ASSERT_EQ(counts.size(), c.outcomes);
      // Expected count per outcome is 1000; 15% is more than five standard deviations.
      const int expected = c.draws / static_cast<int>(c.outcomes);
      for (const auto& [outcome, n] : counts) {
        EXPECT_GT(n, expected * 85 / 100) << outcome;
        EXPECT_LT(n, expected * 115 / 100) << outcome;
      }
    }
  }
}

TEST_F(ExtensionClassRandomTest, ASeedRepeatsTheDraws) {
  const std::vector<int> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Collects 10 + 4 + 1 = 15 values from three helpers after a restart, so a helper that ignored
  // the engine's seed would be likely to break the equality below.
  auto run = [&](uint64_t seed) {
    Reseed(seed);
    std::vector<int> out;
    for (int i = 0; i < 10; ++i) out.push_back(ExtensionClass::PickRandom(ten));
    for (int v : ExtensionClass::RandomizeCollection(ten, 4)) out.push_back(v);
    out.push_back(static_cast<int>(*ExtensionClass::GetRandomEnumValue<BalloonBodyPart>()));
    return out;
  };
  EXPECT_EQ(run(99), run(99));
  EXPECT_NE(run(99), run(100));
}

TEST_F(ExtensionClassRandomTest, PickRandomTakesUpToCountDistinctElements) {
  const std::vector<std::string> source = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(ExtensionClass::PickRandom(std::vector<std::string>{"only"}), "only");
  // Without a count there is no element to return from an empty source, so the call throws; the
  // overload with a count returns an empty result instead.
  EXPECT_THROW(ExtensionClass::PickRandom(std::vector<int>{}), std::invalid_argument);
  // Pairs of requested count and expected size: -1 is treated as 0, and 10 is cut to the 5
  // elements available.
  for (auto [count, size] : {std::pair{-1, 0}, {0, 0}, {2, 2}, {5, 5}, {10, 5}}) {
    SCOPED_TRACE(count);
    auto picked = ExtensionClass::PickRandom(source, count);
    EXPECT_EQ(picked.size(), static_cast<size_t>(size));
    // The source has no repeated strings, so a smaller set would mean that one element was picked
    // twice.
    std::set<std::string> distinct(picked.begin(), picked.end());
    EXPECT_EQ(distinct.size(), picked.size());
    for (const auto& p : picked) EXPECT_NE(std::find(source.begin(), source.end(), p), source.end());
  }
}

TEST_F(ExtensionClassRandomTest, RandomizeCollectionDrawsDistinctElements) {
  const std::vector<int> five = {1, 2, 3, 4, 5};
  struct Case {
    std::vector<int> source;
    int maxItems;
    size_t size;
  };
  // The expected size is the smaller of maxItems and the source size: 10 from five elements gives
  // 5, and 3 from none gives 0.
  for (const Case& c : {Case{five, 3, 3}, Case{five, 10, 5}, Case{five, 5, 5}, Case{{}, 3, 0}, Case{five, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.source.size()) + " elements, maxItems " + std::to_string(c.maxItems));
    auto drawn = ExtensionClass::RandomizeCollection(c.source, c.maxItems);
    ASSERT_EQ(drawn.size(), c.size);
    std::set<int> distinct(drawn.begin(), drawn.end());
    EXPECT_EQ(distinct.size(), drawn.size());
    for (int v : drawn) EXPECT_NE(std::find(c.source.begin(), c.source.end(), v), c.source.end());
  }
  // A negative limit is an error here, unlike PickRandom, which returns nothing for a count of -1.
  EXPECT_THROW(ExtensionClass::RandomizeCollection(five, -1), std::invalid_argument);
}

TEST_F(ExtensionClassRandomTest, EnumerationsWithoutValuesGiveNothing) {
  EXPECT_EQ(ExtensionClass::GetRandomEnumValue<NoValues>(), std::nullopt);
  // Capturing starts after the NoValues call, so the message found below comes from the
  // unregistered enumeration.
  LogCapture log;
  EXPECT_EQ(ExtensionClass::GetRandomEnumValue<NotRegistered>(), std::nullopt);
  EXPECT_TRUE(log.ContainsPrefix("GetRandomEnumValue: enumeration"));
}

}  // namespace
