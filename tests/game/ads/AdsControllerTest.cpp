/*
 * Drives the ad controller against the simulated network: how it picks its networks, shows
 * interstitials, videos and banners, and calls back when they close or fail. A typical case makes
 * a controller, starts the networks by hand because the fixture switches the timed start off, and
 * lets 2 s pass so that loads finish before a show is asked for. Time advances in frames of 1/60
 * s, so short delays are checked by counting frames. The controller and the rule store are shared
 * through static access, which is why table cases restart the engine between rows.
 */
#include "game/ads/AdsController.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/settings/Settings.h"
#include "tests/game/ads/AdsFixture.h"

using namespace engine;

namespace ads_test {
namespace {

using AdsControllerTest = AdsTest;

// In server mode the list is the adapter that matches the weights or the default name, followed by
// one backup. The backup is the first scene adapter not yet taken: with "mopub" matched it is
// "maxapplovin", but with "maxapplovin" matched it is "ironsource". When nothing matches, the
// backup stands alone.
TEST_F(AdsControllerTest, TheNetworkListTakesTheMatchedAdaptersThenOneBackup) {
  struct Case {
    const char* name;
    std::vector<std::string> adapters;
    GettingConfigMethod mode;
    std::map<std::string, int> weights;  // the server's, taken in before the networks start
    std::string defaultMediation;
    std::vector<std::string> expected;
  };
  // The order matters, since the backup is picked by it.
  const std::vector<std::string> scene = {"MaxInstances", "IronSourceIntances", "MopubInstances"};
  const std::vector<Case> table = {
      {"server, no data yet",
       scene,
       GettingConfigMethod::SERVER_BRINDLE,
       {},
       "ironsource",
       {"ironsource", "maxapplovin"}},
      {"server weights",
       scene,
       GettingConfigMethod::SERVER_BRINDLE,
       {{"maxapplovin", 3}},
       "ironsource",
       {"maxapplovin", "ironsource"}},
      {"the last of the scene",
       scene,
       GettingConfigMethod::SERVER_BRINDLE,
       {{"mopub", 1}},
       "ironsource",
       {"mopub", "maxapplovin"}},
      {"no match", scene, GettingConfigMethod::SERVER_BRINDLE, {}, "admob", {"maxapplovin"}},
      {"remote config defaults",
       scene,
       GettingConfigMethod::REMOTE_CONFIG,
       {},
       "",
       {"ironsource", "mopub", "maxapplovin"}},
      {"no adapter", {}, GettingConfigMethod::SERVER_BRINDLE, {}, "ironsource", {"BaseAds"}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The networks are not started yet, so the store can still be filled below; values set after
    // InitAllAdsNetwork would come too late for the list.
    AdsController* ads = MakeController(c.adapters, c.mode);
    AudienceAdsManager& store = AudienceAdsManager::Instance();
    store.defaultMediation = c.defaultMediation;
    store.mediations = c.weights;
    // Marks the server's data as arrived just for the rows that have weights. In those rows the
    // weights win over the default name, which is "ironsource" in both.
    store.loadInterstialDataDone = !c.weights.empty();
    ads->InitAllAdsNetwork();
    EXPECT_EQ(Sources(*ads), c.expected);
    EXPECT_TRUE(log.Contains("InitAllAdsNetwork " + std::to_string(c.expected.size())));
    // One network alone retries its banner by itself.
    EXPECT_EQ(ads->networks().front()->isUniqueBaseAds, c.expected.size() == 1);
    // Without adapters the controller makes a placeholder network on an object of its own, so the
    // list is not empty and requests still get an answer.
    if (c.adapters.empty()) {
      EXPECT_EQ(ads->networks().front()->gameObject()->name(), "emptyads");
    }
    Restart();
  }
}

// Failure callbacks are delayed, not run inside the request. At 1/60 s a frame, five frames are 83
// ms, short of the 88 ms wait, and the sixth reaches 100 ms, so the count has to change exactly
// there.
TEST_F(AdsControllerTest, WithOnlyTheInertNetworkEveryRequestFailsAbout88msLater) {
  AdsController* ads = MakeController({});
  ads->InitAllAdsNetwork();
  OpenServerRules();
  LogCapture log;
  int failed = 0, closed = 0, rewardFailed = 0;
  ads->ShowInterstitial([&] { ++failed; }, [&] { ++closed; }, InterstitialPositionType::Level_Complete);
  EXPECT_TRUE(log.Contains("OnInterstitialFail AdsController Has only one ads networks and it is not available"));
  Frames(5);  // 83 ms
  EXPECT_EQ(failed, 0);
  Frames(1);  // 100 ms
  EXPECT_EQ(failed, 1);
  // Both requests share the closed counter, which must stay at 0: a failed request calls its
  // failure callback and not its close callback.
  ads->ShowRewardedVideo([&] { ++rewardFailed; }, [&](bool) { ++closed; }, RewardedPositionType::UnlockGun);
  EXPECT_TRUE(log.Contains("OnRewardedAdsFail AdsController_First Network No Ad"));
  Frames(30);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(rewardFailed, 1);
  EXPECT_EQ(closed, 0);
}

// The first network in the list has no interstitial to offer, so the request falls through to the
// second, as the impression's mediation name confirms below.
TEST_F(AdsControllerTest, AnInterstitialShowsOnTheSecondNetworkAndItsContinuationRunsOnceAfterItCloses) {
  AdsController* ads = MakeController();
  ads->InitAllAdsNetwork();  // ironsource, then maxapplovin
  Seconds(2);                // started, both kinds loaded
  OpenServerRules();
  int closed = 0;
  // This overload takes a single continuation instead of separate failure and close callbacks.
  ads->ShowInterstitial([&] { ++closed; }, InterstitialPositionType::Level_Complete);
  Frames(2);
  ASSERT_TRUE(Sdk().isFullscreenShowing());
  // The ad's 5 s have to run on a clock that ignores the time scale, or the ad would never close
  // while the scale is 0.
  EXPECT_EQ(Time::timeScale(), 0.0f);  // the game stands still under the ad
  Seconds(4.9);
  ASSERT_TRUE(Sdk().isFullscreenShowing());
  // The ad runs its 5 s and closes by itself; the continuation runs 88 ms later.
  for (int i = 0; i < 30 && Sdk().isFullscreenShowing(); ++i) Frames(1);
  EXPECT_FALSE(Sdk().isFullscreenShowing());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Counted from the frame in which the ad was seen closed: 83 ms is too early for the
  // continuation, 100 ms is enough.
  Frames(5);
  EXPECT_EQ(closed, 0);
  Frames(1);
  EXPECT_EQ(closed, 1);
  // A further second shows that the continuation is not run again.
  Seconds(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(analytics.properties["last_ad_show"], "Level_Complete");
  EXPECT_EQ(StepCount("inter_request"), 1);
  EXPECT_EQ(StepCount("inter_show"), 1);
  // Reloaded 0.2 s after the close.
  EXPECT_EQ(StepCount("inter_load"), 2);
  std::vector<testing_support::RecordingAnalytics::Event> impressions;
  // Filtered by type because a banner can add impressions to the same event.
  for (const auto& e : analytics.Of("ads_impression"))
    if (e.Text("ad_type") == "inter") impressions.push_back(e);
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0].Text("mediation"), "maxapplovin");
  EXPECT_EQ(impressions[0].Text("ad_type"), "inter");
  EXPECT_EQ(impressions[0].Text("currency"), "USD");
  EXPECT_EQ(impressions[0].Text("ad_network").empty(), false);
  EXPECT_EQ(AdsController::runStats().interstitialsShown, 1);
  EXPECT_EQ(AdsController::runStats().interstitialsRequested, 1);
}

// The two kinds do not keep callbacks side by side: asking for a video forgets the waiting
// interstitial's, even if the video then fails to show.
TEST_F(AdsControllerTest, ANewRequestDropsThePendingCallbacksOfTheOtherKind) {
  AdsController* ads = MakeController();
  ads->InitAllAdsNetwork();
  Seconds(2);
  OpenServerRules();
  int interClosed = 0, rewardFailed = 0, rewardClosed = 0;
  ads->ShowInterstitial([&] { ++interClosed; }, InterstitialPositionType::Level_Complete);
  Frames(2);
  ASSERT_TRUE(Sdk().isFullscreenShowing());
  EXPECT_TRUE(ads->hasPendingInterstitial());
  // The video cannot go on screen over the interstitial: the network reports a display failure.
  ads->ShowRewardedVideo([&] { ++rewardFailed; }, [&](bool) { ++rewardClosed; }, RewardedPositionType::UnlockGun);
  // Checked before any frame runs, so the drop happens within the request itself.
  EXPECT_FALSE(ads->hasPendingInterstitial());
  // Longer than the interstitial's 5 s, so its close has come and gone without reaching the
  // dropped callback.
  Seconds(6);
  EXPECT_FALSE(Sdk().isFullscreenShowing());
  EXPECT_EQ(rewardFailed, 1);
  EXPECT_EQ(rewardClosed, 0);
  EXPECT_EQ(interClosed, 0);  // dropped, so never called
}

// A show ends in exactly one callback: closed with true, closed with false, or failed.
TEST_F(AdsControllerTest, ARewardedVideoCallsBackWithTheRewardOrItsFailure) {
  using Show = SimulatedMediationSdk::ShowOutcome;
  struct Case {
    Show outcome;
    int closedTrue, closedFalse, failed;
    // True for an early close as well: the record and the last-shown flag tell that the video got
    // on screen, not that the reward was earned.
    bool recordsCanReachReward;
  };
  for (const Case& c : {Case{Show::Complete, 1, 0, 0, true}, Case{Show::EarlyClose, 0, 1, 0, true},
                        Case{Show::DisplayFail, 0, 0, 1, false}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    AdsController* ads = MakeController();
    ads->InitAllAdsNetwork();
    Seconds(2);
    // Scripted before the request, since the outcome is needed as soon as the show begins.
    Sdk().ScriptShow(AdKind::Rewarded, c.outcome);
    int closedTrue = 0, closedFalse = 0, failed = 0;
    ads->ShowRewardedVideo([&] { ++failed; }, [&](bool got) { ++(got ? closedTrue : closedFalse); },
                           RewardedPositionType::UnlockGun);
    Seconds(20);
    EXPECT_EQ(closedTrue, c.closedTrue);
    EXPECT_EQ(closedFalse, c.closedFalse);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(StepCount("videorewarded_canreachreward"), c.recordsCanReachReward ? 1 : 0);
    EXPECT_EQ(ads->lastAdsShowingWasRewarded, c.recordsCanReachReward);
    if (c.recordsCanReachReward) {
      EXPECT_EQ(analytics.properties["last_ad_show"], "UnlockGun");
    }
    // Reloaded 0.2 s after the show, whatever it came to.
    EXPECT_TRUE(Sdk().IsRewardedAdReady(""));
    Restart();
  }
}

// With no connection both requests must still answer through their failure callbacks, or a caller
// waiting for one would hang.
TEST_F(AdsControllerTest, OfflineNoInterstitialIsAllowedNoVideoIsAskedForAndLoadsFail) {
  // Set before the networks start so that their first loads fail too.
  Reachability::SetOverride(false);
  AdsController* ads = MakeController();
  ads->InitAllAdsNetwork();
  Seconds(2);
  OpenServerRules();
  LogCapture log;
  int interFailed = 0, rewardFailed = 0;
  ads->ShowInterstitial([&] { ++interFailed; }, [] {}, InterstitialPositionType::Level_Complete);
  ads->ShowRewardedVideo([&] { ++rewardFailed; }, [](bool) {}, RewardedPositionType::UnlockGun);
  // Twelve frames, enough for the 88 ms callback delay.
  Seconds(0.2);
  EXPECT_EQ(interFailed, 1);
  EXPECT_EQ(rewardFailed, 1);
  // One line for each of the two requests.
  EXPECT_EQ(log.Count("Check internet connection!"), 2);
  EXPECT_TRUE(log.Contains("OnInterstitialFail AdsController Not met audience requirement"));
  EXPECT_TRUE(log.Contains("OnRewardedAdsFail AdsController_Check internet connection!"));
  EXPECT_EQ(ads->CheckInterstitial(InterstitialPositionType::Level_Complete).rule, std::string("no internet"));
  EXPECT_GE(StepCount("inter_loadfail"), 1);
  EXPECT_FALSE(Sdk().IsInterstitialReady(""));
}

// A banner failure on the first network moves the request on to the next one, with no call from
// the game.
TEST_F(AdsControllerTest, TheBannerFailsOnTheFirstNetworkAndComesUpOnTheNext) {
  AdsController* ads = MakeController();
  ads->InitAllAdsNetwork();
  EXPECT_EQ(AdsController::BannerHeightBottom(), 0.0f);
  Seconds(2);
  EXPECT_TRUE(ads->recallBanner);
  EXPECT_TRUE(ads->IsShowBanner());
  // 90 units, the space a layout has to leave free; it is 0 before the banner shows and again
  // right after it is turned off.
  EXPECT_EQ(AdsController::BannerHeightBottom(), 720.0f / 8);
  EXPECT_EQ(AdsController::BannerHeightTop(), 0.0f);
  EXPECT_TRUE(AdsController::runStats().bannerShown);
  // The failed attempt on the first network is not recorded as a show.
  EXPECT_EQ(StepCount("banner_show"), 1);
  ads->TurnOffBanner();
  EXPECT_EQ(AdsController::BannerHeightBottom(), 0.0f);
}

TEST_F(AdsControllerTest, AnOnlyNetworkRetriesAFailedBannerAfterItsBackOff) {
  // A name that matches no adapter leaves the backup alone in the list, which makes it the network
  // that retries by itself.
  AudienceAdsManager::Instance().defaultMediation = "none of ours";
  AdsController* ads = MakeController();  // maxapplovin alone
  // Has to be scripted before the networks start, because the banner is requested as part of that
  // start.
  Sdk().ScriptLoad(AdKind::Banner, {false, mediation::ErrorCode::NoFill, 0});
  ads->InitAllAdsNetwork();
  Seconds(0.7);  // started at 0.5 s; the banner failed at once
  EXPECT_EQ(Sdk().loadRequests(AdKind::Banner), 1);
  EXPECT_EQ(AdsController::BannerHeightBottom(), 0.0f);
  // Now 2.4 s in, still short of 2 s after the failure at about 0.5 s, so no second request may
  // have gone out.
  Seconds(1.7);
  EXPECT_EQ(Sdk().loadRequests(AdKind::Banner), 1);
  Seconds(0.3);  // 2 s after the failure it loads again, and fills half a second later
  EXPECT_EQ(Sdk().loadRequests(AdKind::Banner), 2);
  Seconds(0.6);
  EXPECT_GT(AdsController::BannerHeightBottom(), 0.0f);
}

TEST_F(AdsControllerTest, ATopBannerComesWhenTheSettingWantsOne) {
  // Loaded before the controller is made, since the top banner setting is checked even before the
  // networks start.
  Settings::Load({}, {{"DRUMLIN_HAS_BANNER_TOP", "true"},
                      {"DRUMLIN_MAX_BANNER_AD_UNIT_ID", "00000000000000b1"},
                      {"DRUMLIN_MAX_BANNER_AD_UNIT_ID_2", "00000000000000b2"}});
  AdsController* ads = MakeController();
  EXPECT_TRUE(ads->GetBannerTop());
  ads->InitAllAdsNetwork();
  Seconds(2);
  EXPECT_GT(AdsController::BannerHeightBottom(), 0.0f);
  EXPECT_GT(AdsController::BannerHeightTop(), 0.0f);
  // The second ad unit has its own visible banner beside the first, so the two are not sharing one
  // view.
  EXPECT_TRUE(Sdk().IsBannerVisible("00000000000000b2"));
}

TEST_F(AdsControllerTest, TheNetworksStartHalfASecondAfterTheSceneStartsAndOnlyOnce) {
  AdsController* ads = MakeController();
  // Overrides the fixture's -1 before the first frame, so the timed start runs here: nothing after
  // 27 frames, both networks after 33.
  ads->initNetworksAfterSeconds = 0.5f;
  Seconds(0.45);
  EXPECT_TRUE(ads->networks().empty());
  Seconds(0.1);
  EXPECT_EQ(ads->networks().size(), 2u);
  LogCapture log;
  // A repeated start is ignored: the list keeps its two networks and the start message is not
  // logged again.
  ads->InitAllAdsNetwork();
  EXPECT_EQ(ads->networks().size(), 2u);
  EXPECT_FALSE(log.ContainsPrefix("InitAllAdsNetwork"));
}

TEST_F(AdsControllerTest, GoingToTheBackgroundIsNotedForTheNextCheck) {
  AdsController* ads = MakeController();
  Frames(1);
  EXPECT_FALSE(ads->returnFromPauseGame);
  Application::NotifyPause(true);
  EXPECT_TRUE(ads->returnFromPauseGame);
}

// The newcomer removes its whole object, not just the component, and leaves the registered
// instance untouched. The reference turns false after a frame, where a raw pointer would dangle.
TEST_F(AdsControllerTest, ASecondControllerDestroysItsOwnObject) {
  AdsController* ads = MakeController();
  GameObject* other = GameObject::Create("AdsController2");
  Ref<GameObject> otherRef(other);
  other->AddComponent<AdsController>();
  Frames(1);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(AdsController::Instances.Get(), ads);
}

// Needs no controller, as the positions and the lookup are static. Each kind reads its own latest
// position; a banner has none and gets "others".
TEST_F(AdsControllerTest, AnalyticsRecordsNameThePositionOfTheLatestRequest) {
  AdsController::currentInterPosition = InterstitialPositionType::Close_Shop;
  AdsController::currentRewardPosition = RewardedPositionType::UnlockGun;
  EXPECT_EQ(AdsController::getLogPositon(AdType::inter), "Close_Shop");
  EXPECT_EQ(AdsController::getLogPositon(AdType::videorewarded), "UnlockGun");
  EXPECT_EQ(AdsController::getLogPositon(AdType::banner), "others");
}

}  // namespace
}  // namespace ads_test
