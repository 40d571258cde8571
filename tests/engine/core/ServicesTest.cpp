// The engine's process-wide services: dispatcher, clocks, randomness and logging.
#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ServicesTest : public testing_support::EngineTest {};

TEST_F(ServicesTest, DispatcherRunsPostsFromManyThreadsOnTheMainThreadInOrderPerThread) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> seen;  // touched only on the main thread
  bool offMain = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i)
        MainThreadDispatcher::Post([&, t, i] {
          offMain |= std::this_thread::get_id() != mainThread;
          seen.push_back(t * 1000 + i);
        });
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(seen.empty());  // nothing runs outside the frame loop
  Frames(1);
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_FALSE(offMain);
  std::vector<int> last(4, -1);
  for (int v : seen) {
    EXPECT_GT(v % 1000, last[v / 1000]);
    last[v / 1000] = v % 1000;
  }
}

TEST_F(ServicesTest, ActionPostedWhileRunningWaitsForTheNextFrame) {
  int runs = 0;
  MainThreadDispatcher::Post([&] {
    ++runs;
    MainThreadDispatcher::Post([&] { ++runs; });
  });
  Frames(1);
  EXPECT_EQ(runs, 1);
  Frames(1);
  EXPECT_EQ(runs, 2);
}

TEST_F(ServicesTest, PostAfterWaitsOnTheVirtualUnbiasedClock) {
  bool ran = false;
  MainThreadDispatcher::PostAfter(0.088, [&] { ran = true; });
  Frames(5);  // 83 ms
  EXPECT_FALSE(ran);
  Frames(1);  // 100 ms
  EXPECT_TRUE(ran);
}

TEST_F(ServicesTest, VirtualClocksAdvanceWithFramesAndUnbiasedIgnoresDeviceClockChanges) {
  ASSERT_TRUE(Clock::isVirtual());
  const int64_t wall0 = Clock::WallMicros(), unbiased0 = Clock::UnbiasedMicros();
  Frames(60);
  EXPECT_NEAR(static_cast<double>(Clock::WallMicros() - wall0), 1e6, 1e3);
  EXPECT_NEAR(static_cast<double>(Clock::UnbiasedMicros() - unbiased0), 1e6, 1e3);
  Clock::ShiftVirtualWall(-3600);  // the user turns the device clock back an hour
  EXPECT_NEAR(static_cast<double>(Clock::WallMicros() - wall0), 1e6 - 3600e6, 1e3);
  EXPECT_NEAR(static_cast<double>(Clock::UnbiasedMicros() - unbiased0), 1e6, 1e3);
}

TEST_F(ServicesTest, SameSeedSameDraws) {
  auto draw = [] {
    std::vector<float> v;
    for (int i = 0; i < 8; ++i) v.push_back(Random::Range(0.0f, 10.0f) + static_cast<float>(Random::Range(0, 100)));
    return v;
  };
  Random::InitState(42);
  auto a = draw();
  Random::InitState(42);
  EXPECT_EQ(a, draw());
  Random::InitState(43);
  EXPECT_NE(a, draw());
  Rng own(7);
  for (int i = 0; i < 1000; ++i) {
    int x = own.Range(3, 6);
    ASSERT_TRUE(x >= 3 && x < 6);
  }
  EXPECT_EQ(own.Range(5, 5), 5);
}

TEST_F(ServicesTest, LogCaptureSeesLevelsAndTheOffSwitchSilencesEverything) {
  LogCapture capture;
  Log::InfoF("Set current Level {0}", 3);
  Log::Warning("careful");
  Log::SetEnabled(false);
  Log::Error("hidden");
  Log::SetEnabled(true);
  ASSERT_EQ(capture.entries().size(), 2u);
  EXPECT_TRUE(capture.Contains("Set current Level 3"));
  EXPECT_EQ(capture.entries()[1].level, LogLevel::Warning);
  EXPECT_FALSE(capture.ContainsPrefix("hidden"));
}

}  // namespace
