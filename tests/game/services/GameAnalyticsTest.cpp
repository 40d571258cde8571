/*
 * Compares what GameAnalytics hands to the analytics store, and in which order, using a listener
 * that keeps each record in memory so that the Firebase and AppsFlyer calls can be checked as one
 * sequence.
 */
#include "game/services/GameAnalytics.h"

#include <gtest/gtest.h>

#include "game/services/RecordingAnalytics.h"
#include "support/EngineFixture.h"

using testing_support::RecordingAnalytics;

namespace {

class GameAnalyticsTest : public testing_support::ProcessTest {};

TEST_F(GameAnalyticsTest, FirebaseCallsWaitForStartUpInOrderWhileAppsFlyerGoesAtOnce) {
  RecordingAnalytics rec(/*firebaseReady=*/false);
  GameAnalytics::LogGamePlayData(7, GAMEPLAY_STATE::START_LEVEL, nullptr);
  GameAnalytics::LogGamePlayData(7, GAMEPLAY_STATE::WIN, nullptr);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_TRUE(rec.properties.empty());
  ASSERT_EQ(rec.appsFlyer.size(), 1u);
  EXPECT_EQ(rec.appsFlyer[0].first, "af_level_achieved");
  EXPECT_EQ(rec.appsFlyer[0].second.at("af_level"), "7");
  // The start queued two events, and the win two more and the last_level_play property.
  EXPECT_EQ(GameAnalytics::QueuedFirebaseCalls(), 5u);

  GameAnalytics::SetIsFirebaseInitialized(true);
  EXPECT_EQ(GameAnalytics::QueuedFirebaseCalls(), 0u);
  // AppsFlyer leads although the win was logged second, because it never waits; the Firebase calls
  // keep their own order behind it.
  EXPECT_EQ(rec.order, (std::vector<std::string>{"A:af_level_achieved", "F:stage_7_first_start", "F:stage_start",
                                                 "F:stage_7_first_pass", "F:stage_end", "P:last_level_play"}));
  EXPECT_EQ(rec.properties.at("last_level_play"), "7");
  // From now on calls go out directly.
  GameAnalytics::LogGamePlayData(7, GAMEPLAY_STATE::LOSE, nullptr);
  EXPECT_EQ(rec.events.back().name, "stage_end");
  EXPECT_EQ(rec.events.back().Text("type_pass"), "Lose");
}

// The star count is passed as a number and compared here as text, which Text() produces for either
// kind of value.
TEST_F(GameAnalyticsTest, RatingEvents) {
  RecordingAnalytics rec;
  GameAnalytics::LogRateUsShow(3);
  GameAnalytics::LogRateUs5Stars();
  ASSERT_EQ(rec.Names(), (std::vector<std::string>{"rate_us_show", "rate_us_5star"}));
  EXPECT_EQ(rec.events[0].Text("rate_us_star"), "3");
}

}  // namespace
