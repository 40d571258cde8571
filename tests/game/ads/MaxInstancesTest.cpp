/*
 * Drives the MaxInstances adapter against a scripted ad network reached through Sdk(). Tests queue
 * load answers, step the frame loop, and then read the network's request counters, the adapter's
 * flags and the captured log. Most start the adapter through a controller, while others add it to
 * a bare object to see how it behaves before any start. Tests that make several passes call
 * Restart() between them so that each begins afresh.
 */
#include "game/ads/MaxInstances.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/settings/Settings.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "tests/game/ads/AdsFixture.h"

using namespace engine;

namespace ads_test {
namespace {

class MaxInstancesTest : public AdsTest {
 protected:
  // The adapter alone, started, as the controller starts an only network.
  MaxInstances* StartedAdapter() {
    // A name that matches no adapter, so the default mediation does not pick one.
    AudienceAdsManager::Instance().defaultMediation = "none of ours";
    AdsController* ads = MakeController({"MaxInstances"});
    ads->InitAllAdsNetwork();
    // The cast holds because the controller was given MaxInstances as its one network.
    return static_cast<MaxInstances*>(ads->networks().front());
  }
  // Game time at which each load request of a kind reached the network, up to `seconds` from now.
  static std::vector<double> LoadTimes(AdKind kind, double seconds) {
    std::vector<double> times;
    // Starts from the current count, so requests made before the call are not reported. The inner
    // loop adds one entry per request, even when several arrive in the same frame.
    int seen = Sdk().loadRequests(kind);
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (; seen < Sdk().loadRequests(kind); ++seen) times.push_back(Time::time());
    }
    return times;
  }
};

TEST_F(MaxInstancesTest, FailedLoadsRetryAfter2To32SecondsThenEvery64UntilOneFillsAndStartsTheSequenceOver) {
  for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
    SCOPED_TRACE(kind == AdKind::Interstitial ? "interstitial" : "rewarded");
    // Seven failures answered at once, then a fill, then failures again.
    for (int i = 0; i < 7; ++i) Sdk().ScriptLoad(kind, {false, mediation::ErrorCode::NoFill, 0});
    Sdk().ScriptLoad(kind, {true, mediation::ErrorCode::NoFill, 0});
    MaxInstances* max = StartedAdapter();
    // The first request plus retries after 2, 4, 8, 16, 32, 64 and 64 s make eight requests over
    // 190 s, so 200 s covers the whole sequence. The eighth is filled, and no further request
    // follows while that ad is ready.
    const std::vector<double> times = LoadTimes(kind, 200);
    ASSERT_EQ(times.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i + 1 < times.size(); ++i) EXPECT_NEAR(times[i + 1] - times[i], expected[i], 0.05) << i;
    EXPECT_EQ(kind == AdKind::Interstitial ? max->retryInterAttempt : max->retryRewardedAttemp, 0);
    // Shown and closed, the reload fails: the first retry is 2 s again.
    Sdk().ScriptLoad(kind, {false, mediation::ErrorCode::NoFill, 0});
    if (kind == AdKind::Interstitial)
      max->ShowInterstitial();
    else
      max->ShowRewadedVideo();
    // The first time is the reload after the ad closes, which is scripted to fail; the second is
    // its retry.
    const std::vector<double> after = LoadTimes(kind, 20);
    ASSERT_GE(after.size(), 2u);
    EXPECT_NEAR(after[1] - after[0], 2, 0.05);
    Restart();
  }
}

TEST_F(MaxInstancesTest, AFreshAdapterLoadsAnInterstitialOnDemandButNoRewardedVideo) {
  MaxInstances* max = GameObject::Create("Max")->AddComponent<MaxInstances>();
  max->LoadRewadedVideo();
  EXPECT_FALSE(max->isRewardedVideoInitialized);
  EXPECT_EQ(Sdk().loadRequests(AdKind::Rewarded), 0);
  max->LoadInterstitial();
  EXPECT_TRUE(max->isInterstitialInitialized);
  EXPECT_TRUE(max->isInterstitialLoading);
  EXPECT_EQ(Sdk().loadRequests(AdKind::Interstitial), 1);
}

TEST_F(MaxInstancesTest, ALoadIsRefusedWhileOneIsOnScreenOutstandingOrReady) {
  MaxInstances* max = StartedAdapter();
  Seconds(0.8);  // started at 0.5 s, interstitials 0.2 s later: loading
  LogCapture log;
  max->LoadInterstitial();
  EXPECT_TRUE(log.Contains("LoadInterstitial Fail isInterstitialLoading"));
  // By now the load has been filled, so the refusal changes from loading to available.
  Seconds(1);
  max->LoadInterstitial();
  EXPECT_TRUE(log.Contains("LoadInterstitial Fail IsInterstitialAvailable"));
  ASSERT_TRUE(max->ShowInterstitial());
  Frames(2);
  EXPECT_TRUE(max->HasAdsShowing());
  max->LoadInterstitial();
  EXPECT_TRUE(log.Contains("LoadInterstitial Fail isShowInterstitial"));
  // None of the three refused calls reached the network; the one request is the adapter's own from
  // its start.
  EXPECT_EQ(Sdk().loadRequests(AdKind::Interstitial), 1);
}

TEST_F(MaxInstancesTest, TheNetworkKnowsThePlayerOnlyOnceThePlayerHasAnId) {
  for (int id : {-1, 42}) {
    SCOPED_TRACE(id);
    if (id != -1) BrindlePlayerPrefs::SetPlayerId(id);
    StartedAdapter();
    EXPECT_EQ(Sdk().userId(), id == -1 ? "" : std::to_string(id));
    Restart();
  }
}

TEST_F(MaxInstancesTest, MissingSettingsAreWarningsAndAKeyNotOfItsFormStopsTheNetwork) {
  {
    LogCapture log;
    StartedAdapter();
    EXPECT_TRUE(log.Contains("Setting max_sdk_key (DRUMLIN_MAX_SDK_KEY) is not set; the network starts without it"));
    Seconds(1);
    EXPECT_TRUE(Sdk().isInitialized());
  }
  Restart();
  Settings::Load({}, {{"DRUMLIN_MAX_SDK_KEY", "short-secret"}});
  LogCapture log;
  MaxInstances* max = StartedAdapter();
  Seconds(1);
  EXPECT_FALSE(Sdk().isInitialized());
  EXPECT_FALSE(max->sdkInitialized);
  // Looks through every captured entry, because a refused key must not be repeated in the log.
  for (const auto& e : log.entries()) EXPECT_EQ(e.text.find("short-secret"), std::string::npos) << e.text;
}

TEST_F(MaxInstancesTest, OnlyTheirOwnNamesInAnyLetterCaseMatchTheAdapters) {
  GameObject* go = GameObject::Create("Adapters");
  BaseAds* adapters[] = {go->AddComponent<MaxInstances>(), go->AddComponent<IronSourceIntances>(),
                         go->AddComponent<MopubInstances>()};
  const char* names[] = {"MaxAppLovin", "IRONSOURCE", "MoPub"};
  // Adapters and names are listed in the same order, so of the nine pairs only those with equal
  // indexes may match.
  for (int a = 0; a < 3; ++a)
    for (int n = 0; n < 3; ++n) EXPECT_EQ(adapters[a]->ValidateNetwork(names[n]), a == n) << a << " " << names[n];
  // A trailing space is not trimmed; letter case is the only difference tolerated.
  EXPECT_FALSE(adapters[1]->ValidateNetwork("ironsource "));
  // The base networks never have an ad.
  for (BaseAds* base : {adapters[1], adapters[2]}) {
    base->LoadInterstitial();
    base->LoadRewadedVideo();
    EXPECT_FALSE(base->ShowInterstitial());
    EXPECT_FALSE(base->ShowRewadedVideo());
  }
}

}  // namespace
}  // namespace ads_test
