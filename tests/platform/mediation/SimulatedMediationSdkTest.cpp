/*
 * Runs the simulated ad network in a headless engine and checks what a full-screen ad does to the
 * game, how a viewer closes or skips it, how banners load and refresh, and how settings, seed and
 * reachability shape the loads. The fixture takes chance out: while the network is reachable a
 * load fills after half a second, and no display fails. Callbacks write to two shared lists,
 * events and revenues, whose content and order the tests compare. An ad must be loaded, with
 * frames run to pass the latency, before it can be shown.
 */
#include "platform/mediation/SimulatedMediationSdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Reachability.h"
#include "engine/input/InputScript.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"
#include "platform/ingameads/InGameAds.h"
#include "platform/mediation/AdOverlay.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace mediation;

namespace {

using AdKind = SimulatedMediationSdk::AdKind;
constexpr const char* kUnit = "00000000000000b1";

class SimulatedMediationSdkTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Rates of 1 and 0 leave nothing to the random numbers, and equal latency bounds fix the load
    // time. The tests below count on the 3 s interstitial and the 6 s rewarded video.
    MediationProfile p;
    p.interstitialFillRate = p.rewardedFillRate = p.bannerFillRate = 1;
    p.loadLatencyMinSeconds = p.loadLatencyMaxSeconds = 0.5;
    p.displayFailureRate = p.earlyCloseRate = 0;
    p.interstitialSeconds = 3;
    p.rewardedSeconds = 6;
    sdk().SetProfile(p);
    InterstitialCallbacks inter;
    inter.onDisplayed = [this](const std::string&, const AdInfo&) { events.push_back("displayed"); };
    inter.onHidden = [this](const std::string&, const AdInfo&) { events.push_back("hidden"); };
    inter.onRevenuePaid = [this](const std::string&, const AdInfo& ad) { revenues.push_back(ad); };
    sdk().AddInterstitialCallbacks(inter);
    // No onDisplayed is set for rewarded ads, so showing one adds nothing to events until its
    // reward or its end.
    RewardedCallbacks rewarded;
    rewarded.onReceivedReward = [this](const std::string&, const Reward&, const AdInfo&) {
      events.push_back("reward");
    };
    rewarded.onHidden = [this](const std::string&, const AdInfo&) { events.push_back("hidden"); };
    sdk().AddRewardedCallbacks(rewarded);
    sdk().InitializeSdk([this] { events.push_back("started"); });
    Seconds(0.6);
  }
  static SimulatedMediationSdk& sdk() { return SimulatedMediationSdk::Instance(); }
  static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // A loaded full-screen ad of that kind put on screen.
  void ShowLoaded(AdKind kind) {
    // Both branches wait 0.6 s, or 36 frames, which outlasts the fixed latency of 0.5 s; the extra
    // frame at the end lets the show take effect.
    if (kind == AdKind::Interstitial) {
      sdk().LoadInterstitial("");
      Seconds(0.6);
      sdk().ShowInterstitial("", "");
    } else {
      sdk().LoadRewardedAd("");
      Seconds(0.6);
      sdk().ShowRewardedAd("", "");
    }
    Frames(1);
  }
  std::vector<std::string> events;
  std::vector<AdInfo> revenues;
};

// Records the game's state before the ad, checks each part while the ad is up, and checks again
// once it has closed by itself. Time scale, mute, cover and volume must all return to what they
// were.
TEST_F(SimulatedMediationSdkTest, AnAdOnScreenStopsTheGameMutesItTakesEveryTouchAndGivesItAllBack) {
  // A button under the ad, and a sound playing.
  GameObject* hud = GameObject::Create("Hud");
  hud->AddComponent<Canvas>();
  GameObject* buttonObject = GameObject::Create("Button", hud->transform());
  auto* rt = buttonObject->AddComponent<RectTransform>();
  // Large enough to lie under the tap at 360, 640, so a click would be counted if the ad let the
  // touch through.
  rt->sizeDelta = {720, 1280};
  int clicks = 0;
  buttonObject->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
  source->clip = Resources::Load<AudioClip>("Sounds/BalloonBurst");
  source->loop = true;
  source->Play();
  auto& device = static_cast<NullAudioDevice&>(AudioDevice::Current());
  // Not the usual 1, so the last checks can tell a scale that was restored from one that was
  // merely reset.
  Time::SetTimeScale(0.5f);

  ShowLoaded(AdKind::Interstitial);
  ASSERT_TRUE(sdk().isFullscreenShowing());
  EXPECT_EQ(events.back(), "displayed");
  ASSERT_EQ(revenues.size(), 1u);  // paid as it shows
  EXPECT_GT(revenues[0].revenue, 0);
  EXPECT_FALSE(revenues[0].networkName.empty());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(AudioListener::isMuted());
  EXPECT_TRUE(InGameAds::isScreenCovered());
  EXPECT_EQ(device.VolumeOf(source->GetInstanceID()), 0.0f);
  // With a time scale of 0 the game's clock must stand still, while the ad's own countdown goes
  // on.
  const double gameTime = Time::time();
  EXPECT_EQ(sdk().overlay()->countdownText(), "3");
  InputScript::SetPointer({360, 640}, true);
  Frames(1);
  EXPECT_TRUE(UIEventSystem::isTouchOnUI());
  InputScript::SetPointer({360, 640}, false);
  Seconds(1.5);
  // The countdown rounds up: about 1.5 of the 3 seconds have passed, and the remaining 1.5 or so
  // shows as 2.
  EXPECT_EQ(sdk().overlay()->countdownText(), "2");
  EXPECT_EQ(Time::time(), gameTime);
  Seconds(1.6);  // run out: headless, it closes by itself

  EXPECT_FALSE(sdk().isFullscreenShowing());
  EXPECT_FALSE(sdk().overlay()->isFullscreenShown());
  EXPECT_EQ(events.back(), "hidden");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_FALSE(AudioListener::isMuted());
  EXPECT_FALSE(InGameAds::isScreenCovered());
  EXPECT_EQ(device.VolumeOf(source->GetInstanceID()), 1.0f);
}

TEST_F(SimulatedMediationSdkTest, InAWindowTheViewerClosesTheAdOnceItMayAndMaySkipAVideoWithoutItsReward) {
  // A headless ad closes by itself when its time is up; outside headless mode it waits for the
  // viewer, which is what this test needs.
  Application::SetHeadless(false);
  ShowLoaded(AdKind::Interstitial);
  // This request comes in the first frames of a 3 s ad and must be ignored, not kept for later.
  sdk().CloseFullscreenAd();  // not yet closable
  Frames(1);
  EXPECT_TRUE(sdk().isFullscreenShowing());
  EXPECT_FALSE(sdk().overlay()->isCloseShown());
  Seconds(3.5);
  ASSERT_TRUE(sdk().isFullscreenShowing());  // waits for the viewer
  EXPECT_TRUE(sdk().overlay()->isCloseShown());
  // A player's tap on the close button.
  const Vector2 close = sdk().overlay()->CloseButtonCentre();
  // Press and release fall in separate frames, so that the input is seen as a tap.
  InputScript::SetPointer(close, true);
  Frames(1);
  InputScript::SetPointer(close, false);
  Frames(2);
  EXPECT_FALSE(sdk().isFullscreenShowing());

  events.clear();
  ShowLoaded(AdKind::Rewarded);
  EXPECT_TRUE(sdk().overlay()->isSkipShown());
  // Only 2 of the 6 seconds have run, so the skip must close the video and leave "hidden" as the
  // sole event.
  Seconds(2);
  sdk().CloseFullscreenAd();  // the skip button
  Frames(1);
  EXPECT_FALSE(sdk().isFullscreenShowing());
  EXPECT_EQ(events, std::vector<std::string>{"hidden"});

  events.clear();
  ShowLoaded(AdKind::Rewarded);
  // Just past the 6 s: the reward is given when the video ends, before the ad closes. The close
  // afterwards adds only "hidden".
  Seconds(6.1);
  EXPECT_TRUE(sdk().overlay()->isRewardShown());  // the reward moment, with its close button
  EXPECT_TRUE(sdk().overlay()->isCloseShown());
  EXPECT_EQ(events, std::vector<std::string>{"reward"});
  sdk().CloseFullscreenAd();
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "hidden"}));
}

// Creating a banner starts its load, and showing it early is allowed: its height stays 0 until the
// load is done. An impression is counted when it appears and again at the refresh, but not while
// it is hidden.
TEST_F(SimulatedMediationSdkTest, BannersShowAsStripsAtTheirEdgeOnceLoaded) {
  sdk().CreateBanner(kUnit, BannerPosition::BottomCenter);
  sdk().ShowBanner(kUnit);
  EXPECT_EQ(sdk().VisibleBannerHeight(BannerPosition::BottomCenter), 0.0f);  // still loading
  Seconds(0.6);
  EXPECT_EQ(sdk().VisibleBannerHeight(BannerPosition::BottomCenter), 90.0f);
  EXPECT_TRUE(sdk().overlay()->isBannerShown(BannerPosition::BottomCenter));
  EXPECT_FALSE(sdk().overlay()->isBannerShown(BannerPosition::TopCenter));
  EXPECT_EQ(sdk().impressions(AdKind::Banner), 1);
  Seconds(30);  // a visible banner refreshes
  EXPECT_EQ(sdk().impressions(AdKind::Banner), 2);
  sdk().HideBanner(kUnit);
  EXPECT_EQ(sdk().VisibleBannerHeight(BannerPosition::BottomCenter), 0.0f);
  Seconds(30);
  EXPECT_EQ(sdk().impressions(AdKind::Banner), 2);
}

TEST_F(SimulatedMediationSdkTest, TheProfileComesFromTheSettingsWithinBounds) {
  struct Case {
    std::map<std::string, std::string> environment;
    double interstitialFill, bannerFill, latencyMax;
    bool warns;
  };
  // The general fill rate sets both kinds, and a rate for one kind wins over it. A rate of 1.5 is
  // refused with a warning and the usual 0.85 stays. A longest latency of 0.1 is raised to 0.5,
  // also with a warning.
  const std::vector<Case> table = {
      {{}, 0.85, 0.9, 3.0, false},
      {{{"DRUMLIN_MEDIATION_FILL_RATE", "0"}}, 0, 0, 3.0, false},
      {{{"DRUMLIN_MEDIATION_FILL_RATE", "0"}, {"DRUMLIN_MEDIATION_BANNER_FILL_RATE", "1"}}, 0, 1, 3.0, false},
      {{{"DRUMLIN_MEDIATION_INTERSTITIAL_FILL_RATE", "1.5"}}, 0.85, 0.9, 3.0, true},
      {{{"DRUMLIN_MEDIATION_LOAD_LATENCY_MAX_SECONDS", "0.1"}}, 0.85, 0.9, 0.5, true},
  };
  for (const Case& c : table) {
    Settings::Load({}, c.environment);
    LogCapture log;
    const MediationProfile p = MediationProfile::FromSettings();
    EXPECT_EQ(p.interstitialFillRate, c.interstitialFill);
    EXPECT_EQ(p.bannerFillRate, c.bannerFill);
    EXPECT_EQ(p.loadLatencyMaxSeconds, c.latencyMax);
    bool warned = false;
    for (const auto& e : log.entries()) warned |= e.level == LogLevel::Warning;
    EXPECT_EQ(warned, c.warns);
  }
}

TEST_F(SimulatedMediationSdkTest, TheSameSeedServesTheSameAdsAndAnotherSeedOthers) {
  // Which loads fill, and from which network, for a run of the process's network with that seed.
  auto served = [this](uint64_t seed) {
    // Tearing down and setting up again gives each run the same starting state, so only the seed
    // can make two runs differ.
    TearDown();
    SetUp();
    MediationProfile p = sdk().profile();
    // The fixture's rate of 1 would fill every banner; at 0.5 the pattern of fills and failures
    // depends on the seed too.
    p.bannerFillRate = 0.5;
    p.seed = seed;
    sdk().SetProfile(p);
    std::vector<std::string> outcomes;
    BannerCallbacks callbacks;
    // A filled load is noted by its network and a failed one by its error code, so the list
    // captures both choices.
    callbacks.onLoaded = [&](const std::string&, const AdInfo& ad) { outcomes.push_back(ad.networkName); };
    callbacks.onLoadFailed = [&](const std::string&, const ErrorInfo& e) {
      outcomes.push_back(std::string(ToString(e.code)));
    };
    sdk().AddBannerCallbacks(callbacks);
    // The numbers 10 to 21 keep two digits, so the twelve ids differ and have 16 characters, as
    // kUnit does.
    for (int i = 0; i < 12; ++i)
      sdk().CreateBanner(std::string(14, '0') + std::to_string(10 + i), BannerPosition::BottomCenter);
    // Longer than the 0.5 s latency, so all twelve loads have answered; the size check below
    // confirms it.
    Seconds(1);
    return outcomes;
  };
  const auto first = served(99);
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(served(99), first);
  EXPECT_NE(served(100), first);
}

TEST_F(SimulatedMediationSdkTest, OfflineEveryLoadFailsWithNoNetwork) {
  // Set after the fixture has started the network, and with a fill rate of 1, so the failure comes
  // from reachability alone. Exactly one code is expected: nothing tries again within the second.
  Reachability::SetOverride(false);
  std::vector<ErrorCode> codes;
  InterstitialCallbacks callbacks;
  callbacks.onLoadFailed = [&](const std::string&, const ErrorInfo& e) { codes.push_back(e.code); };
  sdk().AddInterstitialCallbacks(callbacks);
  sdk().LoadInterstitial("");
  Seconds(1);
  EXPECT_EQ(codes, std::vector<ErrorCode>{ErrorCode::NoNetwork});
  EXPECT_FALSE(sdk().IsInterstitialReady(""));
}

}  // namespace
