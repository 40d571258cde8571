// The interstitial rules of both sets, driven through the controller and the frame loop on the virtual
// clocks.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "tests/game/ads/AdsFixture.h"

using namespace engine;

namespace ads_test {
namespace {

using P = InterstitialPositionType;

class InterstitialRulesTest : public AdsTest {
 protected:
  // 50 ms frames are whole microseconds: the boundaries of the gaps fall on frames exactly.
  InterstitialRulesTest() { frameDelta = 0.05f; }
  enum class Step { Check, InterstitialClosed, RewardedClosed, Background };
  struct Row {
    double advance;  // seconds of play before the step
    Step step;
    P position;
    bool allowed;
    const char* rule;
  };
  // Plays the rows on one controller: each check must answer as its row says (and the preview before
  // it the same); the other steps are the adapters' reports.
  void Play(AdsController& ads, const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      SCOPED_TRACE("row " + std::to_string(i));
      Seconds(r.advance);
      switch (r.step) {
        case Step::Check: {
          const InterstitialVerdict preview = ads.CheckInterstitial(r.position);
          EXPECT_EQ(ads.CanShowInterstitial(r.position), r.allowed);
          if (!r.allowed) {
            EXPECT_EQ(preview.rule, std::string(r.rule));
          }
          break;
        }
        case Step::InterstitialClosed: ads.OnInterstitialSuccess("maxapplovin"); break;
        case Step::RewardedClosed: ads.OnRewardedAdsClose("maxapplovin", true); break;
        case Step::Background: Application::NotifyPause(true), Application::NotifyPause(false); break;
      }
    }
  }
};

TEST_F(InterstitialRulesTest, ServerRulesWaitForTheFirstDelayAndEachGap) {
  AdsController* ads = MakeController();
  Play(*ads, {
                 {0, Step::Check, P::Level_Complete, false, "interstitial gap"},  // starts both clocks
                 {30, Step::Check, P::Level_Complete, false, "first delay"},
                 {30, Step::Check, P::Level_Complete, false, "first delay"},  // 60 s: not past it yet
                 {1, Step::Check, P::Level_Complete, true, ""},
                 {0, Step::InterstitialClosed, P::None, false, ""},
                 {24, Step::Check, P::Level_Complete, false, "interstitial gap"},
                 {1, Step::Check, P::Level_Complete, true, ""},
                 {0, Step::RewardedClosed, P::None, false, ""},
                 {19, Step::Check, P::Level_Complete, false, "rewarded gap"},
                 {1, Step::Check, P::Level_Complete, true, ""},
                 {0, Step::Check, P::Open_Shop, false, "position not enabled"},
                 {0, Step::Check, P::None, false, "position None"},
             });
  // The check past the video's gap forgot it.
  EXPECT_EQ(AudienceAdsManager::Instance().lastTimeWatchReward, -1);
  // Nothing of the server rules is stored.
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("interstitial_last_shown"));
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("rewarded_last_shown"));
}

TEST_F(InterstitialRulesTest, ServerRulesGiveTheIngamePositionItsOwnGapAfterEitherKindOfAd) {
  AdsController* ads = MakeController();
  AudienceAdsManager::Instance().cacheInterstitialPositons = {P::Ingame};
  Play(*ads, {
                 {0, Step::Check, P::Ingame, false, "interstitial gap"},
                 {61, Step::InterstitialClosed, P::None, false, ""},
                 {119, Step::Check, P::Ingame, false, "interstitial gap"},
                 {1, Step::Check, P::Ingame, true, ""},
                 {0, Step::RewardedClosed, P::None, false, ""},
                 {0, Step::InterstitialClosed, P::None, false, ""},
                 {119, Step::Check, P::Ingame, false, "interstitial gap"},
                 {1, Step::Check, P::Ingame, true, ""},
                 // Enabled by the server, the default positions are off.
                 {0, Step::Check, P::Level_Complete, false, "position not enabled"},
             });
}

TEST_F(InterstitialRulesTest, ServerRulesReadTheUnbiasedClockNotTheDevicesClock) {
  AdsController* ads = MakeController();
  OpenServerRules();
  AudienceAdsManager::Instance().timeInterval = 25;
  ads->OnInterstitialSuccess("maxapplovin");
  Clock::ShiftVirtualWall(-3600);
  Seconds(10);
  EXPECT_FALSE(ads->CanShowInterstitial(P::Level_Complete));
  Clock::ShiftVirtualWall(7200);
  EXPECT_FALSE(ads->CanShowInterstitial(P::Level_Complete));
}

TEST_F(InterstitialRulesTest, RemoteConfigRulesWaitAfterTheFirstOpenThenAfterEachAdWithTheRewardedGapOnce) {
  SDKLogsPrefs::SetFirstOpenTime(DateTime::UnbiasedNow().AddSeconds(-30));
  AdsController* ads = MakeController({"MaxInstances"}, GettingConfigMethod::REMOTE_CONFIG);
  Play(*ads, {
                 {0, Step::Check, P::Level_Complete, false, "first open delay"},
                 {31, Step::Check, P::Level_Complete, true, ""},  // 61 s after the first open
                 {0, Step::InterstitialClosed, P::None, false, ""},
                 {25, Step::Check, P::Level_Complete, false, "interstitial gap"},
                 {1, Step::Check, P::Level_Complete, true, ""},
                 {0, Step::InterstitialClosed, P::None, false, ""},
                 {5, Step::RewardedClosed, P::None, false, ""},
                 // The first check after the video: 16 s after it, 21 s after the interstitial.
                 {16, Step::Check, P::Level_Complete, false, "rewarded gap"},
                 {0, Step::Check, P::Level_Complete, false, "interstitial gap"},
                 {5, Step::Check, P::Level_Complete, true, ""},
             });
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolean("interstitial_can_show_from_install", false));
  // Positions are not the remote rules' business: any position may show once the gaps allow.
  Seconds(30);
  EXPECT_TRUE(ads->CanShowInterstitial(P::Open_Shop));
}

TEST_F(InterstitialRulesTest, RemoteConfigRulesLetOneCheckThroughAfterTheBackgroundWhenPauseAdsIsOn) {
  SDKPlayerPrefs::SetBoolean("interstitial_can_show_from_install", true);
  AudienceAdsManager::Instance().cacheInterstitialPositons = {P::PauseAds, P::Level_Complete};
  AdsController* ads = MakeController({"MaxInstances"}, GettingConfigMethod::REMOTE_CONFIG);
  Play(*ads, {
                 {0, Step::InterstitialClosed, P::None, false, ""},
                 {1, Step::Background, P::None, false, ""},
                 {1, Step::Check, P::Level_Complete, true, ""},
                 {0, Step::Check, P::Level_Complete, false, "interstitial gap"},
                 // A video closed since takes precedence; the return is kept for the check after.
                 {1, Step::RewardedClosed, P::None, false, ""},
                 {0, Step::Background, P::None, false, ""},
                 {1, Step::Check, P::Level_Complete, false, "rewarded gap"},
                 {0, Step::Check, P::Level_Complete, true, ""},
             });
  // Without PauseAds among the enabled positions the return changes nothing.
  AudienceAdsManager::Instance().cacheInterstitialPositons = {P::Level_Complete};
  ads->OnInterstitialSuccess("maxapplovin");
  Application::NotifyPause(true);
  EXPECT_FALSE(ads->CanShowInterstitial(P::Level_Complete));
}

TEST_F(InterstitialRulesTest, AStoredTimeAheadOfTheClockIsRewrittenToADayAgoAndTheCheckPasses) {
  for (const char* key : {"interstitial_last_shown", "rewarded_last_shown"}) {
    SCOPED_TRACE(key);
    SDKPlayerPrefs::SetBoolean("interstitial_can_show_from_install", true);
    AdsController* ads = MakeController({"MaxInstances"}, GettingConfigMethod::REMOTE_CONFIG);
    ads->lastAdsShowingWasRewarded = std::string(key) == "rewarded_last_shown";
    const DateTime now = DateTime::UnbiasedNow();
    SDKPlayerPrefs::SetDateTime(key, now.AddHours(1));
    EXPECT_TRUE(ads->CanShowInterstitial(P::Level_Complete));
    EXPECT_NEAR(now.SecondsSince(SDKPlayerPrefs::GetDateTime(key, now)), 24 * 3600, 1);
    Restart();
  }
}

TEST_F(InterstitialRulesTest, APreviewAnswersAsTheCheckWouldAndChangesNothing) {
  AdsController* server = MakeController();
  EXPECT_FALSE(server->CheckInterstitial(P::Level_Complete).allowed);
  EXPECT_EQ(AudienceAdsManager::Instance().timeInit, -1);  // the clocks start with the first real check
  server->CanShowInterstitial(P::Level_Complete);
  Seconds(30);
  const InterstitialVerdict verdict = server->CheckInterstitial(P::Level_Complete);
  EXPECT_STREQ(verdict.rule, "first delay");
  EXPECT_NEAR(verdict.secondsLeft, 30, 0.1);
  Restart();

  AdsController* remote = MakeController({"MaxInstances"}, GettingConfigMethod::REMOTE_CONFIG);
  remote->lastAdsShowingWasRewarded = true;
  EXPECT_TRUE(remote->CheckInterstitial(P::Level_Complete).allowed);
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("interstitial_can_show_from_install"));
  EXPECT_TRUE(remote->lastAdsShowingWasRewarded);
  EXPECT_TRUE(remote->CanShowInterstitial(P::Level_Complete));
  EXPECT_FALSE(remote->lastAdsShowingWasRewarded);
}

}  // namespace
}  // namespace ads_test
