/*
 * Runs the start-up components frame by frame and checks what each step leaves behind. A test
 * creates a component, advances frames so that it starts and its delays pass, then reads the
 * result from the saved preferences, the captured log and the rows of the analytics store.
 * Settings that change how Firebase starts are loaded before the component is created. The
 * attribution callbacks are called directly with JSON text, in place of an answer from the
 * service.
 */
#include "game/startup/SDKInitializer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/settings/Settings.h"
#include "game/ads/AdsController.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/services/GameServices.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/startup/AppsFlyersInitializer.h"
#include "game/startup/ServicesInit.h"
#include "platform/ServiceFixture.h"
#include "platform/analytics/AnalyticsRows.h"
#include "platform/analytics/AnalyticsStore.h"
#include "platform/attribution/AppsFlyer.h"

namespace {

using platform::attribution::AppsFlyer;
using testing_support::AnalyticsRows;

class SDKInitializerTest : public testing_support::ServiceTest {
 protected:
  SDKInitializer* Launch() { return engine::GameObject::Create("SDKInitializer")->AddComponent<SDKInitializer>(); }
  // Built from the store's file on each call, so a result is a snapshot: take it after the events
  // to be checked.
  AnalyticsRows Rows() const { return AnalyticsRows(dir / platform::AnalyticsStore::kFileName); }
};

TEST_F(SDKInitializerTest, TheChainRunsAFifthOfASecondApartAndDoesNotWaitForFirebase) {
  engine::Settings::Load("", {{"DRUMLIN_FIREBASE_START_FAILS", "true"}});
  engine::LogCapture log;
  // The scene's ads controller waits for the chain to start its networks.
  auto* ads = engine::GameObject::Create("AdsController")->AddComponent<AdsController>();
  ads->initNetworksAfterSeconds = -1;
  Launch();
  Frames(1);  // the components start
  // The components start within the frame above, so the chain's delays are measured from here and
  // not from Launch.
  const double started = engine::Time::time();
  std::optional<double> appsFlyer, services, networks, sessions;
  // Sixty frames make one second, enough for the last step at 0.7 s. Each optional keeps the first
  // time its effect was seen.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const double t = engine::Time::time() - started;
    if (!appsFlyer && AppsFlyer::isStarted()) appsFlyer = t;
    if (!services && BrindlePlayerPrefs::FirstOpen() != engine::DateTime::MinValue) services = t;
    if (!networks && ads->hasCallsdkInitialized) networks = t;
    // The id must differ from 0 until this step. Otherwise the time would be taken on the first
    // pass and miss the lower bound of 0.7 s.
    if (!sessions && SDKLogsPrefs::SessionID() == 0) sessions = t;
  }
  // A step shows on the first frame at or after its delay, so it can be up to one frame late: the
  // 0.1 s step is accepted up to about 0.1167 s. The 1e-6 absorbs rounding in the summed frame
  // times.
  const double frame = 1.0 / 60.0 + 1e-6;
  // This has to stop the test, because the lines below dereference the optionals.
  ASSERT_TRUE(appsFlyer && services && networks && sessions);
  EXPECT_GE(*appsFlyer, 0.1 - 1e-6);
  EXPECT_LE(*appsFlyer, 0.1 + frame);
  EXPECT_GE(*services, 0.3 - 1e-6);
  EXPECT_LE(*services, 0.3 + frame);
  EXPECT_GE(*networks, 0.5 - 1e-6);
  EXPECT_LE(*networks, 0.5 + frame);
  EXPECT_GE(*sessions, 0.7 - 1e-6);
  EXPECT_LE(*sessions, 0.7 + frame);
  EXPECT_TRUE(SDKInitializer::isAFinitialized());

  // Firebase never came up: its calls wait, remote config answers from the defaults.
  EXPECT_TRUE(log.Contains("Firebase: InitializeFirebase"));
  EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
  EXPECT_FALSE(GameAnalytics::isFirebaseInitialized());
  EXPECT_FALSE(RemoteConfigManager::isFirebaseInitialized());
  EXPECT_GT(GameAnalytics::QueuedFirebaseCalls(), 0u);
  // The waiting Firebase calls leave no rows, while AppsFlyer, which does not depend on Firebase,
  // has already written its own.
  EXPECT_EQ(Rows().Names(), std::vector<std::string>{});
  EXPECT_EQ(Rows().Names("appsflyer"), std::vector<std::string>{"af_complete_registration"});
}

TEST_F(SDKInitializerTest, WithFirebaseUpTheQueueGoesOutAndLinksAndTheMessagingTokenArrive) {
  engine::Settings::Load(
      "", {{"DRUMLIN_FIREBASE_DYNAMIC_LINK", "https://drumlin.example/l?utm_source=friend&token=secret"}});
  engine::LogCapture log;
  // Logged before anything has started Firebase, so the event has to sit in the queue; its row
  // below shows that the queue was sent.
  GameAnalytics::LogFirebaseDirectly("before_start_up");
  Launch();
  // Four frames are about 0.067 s, short of the chain's first delayed step at 0.1 s, so no later
  // step can add rows to the exact list below.
  Frames(4);
  EXPECT_TRUE(GameAnalytics::isFirebaseInitialized());
  EXPECT_TRUE(RemoteConfigManager::isFirebaseInitialized());
  EXPECT_TRUE(RemoteConfigManager::firebaseFectchComplete()) << "no server: the fetch fails, and completes";
  EXPECT_EQ(Rows().Names(), std::vector<std::string>{"before_start_up"});
  EXPECT_FALSE(log.Contains("Firebase: Initialize Success")) << "only after a fix";
  EXPECT_TRUE(log.ContainsPrefix("DynamicLinks_DynamicLinkReceived https://drumlin.example/l"));
  EXPECT_TRUE(log.Contains("This user from source utm_source=friend"));
  // The link carries a token parameter. Its value must stay out of the whole log, so the search
  // covers every entry and not just the one about the link.
  for (const auto& line : log.entries()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  EXPECT_TRUE(AppsFlyer::hasUninstallToken());
}

TEST_F(SDKInitializerTest, SessionsCountTwentyFourHourPeriodsFromTheFirstOpen) {
  struct Visit {
    int64_t at;
    const char* appsFlyerEvent;
    const char* sessionParam;  // af_login's session_id
    const char* sessionProperty;
    int engageToday;
  };
  // 30 h after the first open is 30 / 24 = 1 full period, so dfi and d become 1 and the day's
  // count starts again at 1. At 31 h the period is still 1, so just the session number and the
  // day's count go up.
  const Visit launches[] = {
      {kFirstLaunch, "af_complete_registration", nullptr, "ss0:dfi0:d0", 1},
      {kFirstLaunch + 30 * kHour, "af_login", "1", "ss1:dfi1:d1", 1},
      {kFirstLaunch + 31 * kHour, "af_login", "2", "ss2:dfi1:d1", 2},
  };
  for (size_t i = 0; i < std::size(launches); ++i) {
    const Visit& l = launches[i];
    SCOPED_TRACE(l.sessionProperty);
    // The first visit runs in the process the fixture has set up; its time is not applied here.
    if (i > 0) Relaunch(l.at);
    Launch();
    // One second takes the chain past its session step at 0.7 s.
    Frames(60);
    const AnalyticsRows rows = Rows();
    const auto& last = rows.Of(l.appsFlyerEvent);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(rows.Names("appsflyer").back(), l.appsFlyerEvent);
    if (l.sessionParam) {
      EXPECT_EQ(last.back().Value("session_id"), l.sessionParam);
    }
    EXPECT_EQ(rows.Property("session_id"), l.sessionProperty);
    EXPECT_EQ(SDKLogsPrefs::EngageTimeToday(), l.engageToday);
  }
  // The first run also names the version the player started with, once.
  int versions = 0;
  // The store keeps its rows across the relaunches, so a total of 1 shows that neither later visit
  // named a version again.
  for (const auto& p : Rows().properties) versions += p.name == "first_app_version";
  EXPECT_EQ(versions, 1);
}

TEST_F(SDKInitializerTest, ConversionDataGoToAnalyticsEveryTimeButTheSourcesAreKeptOnce) {
  SDKInitializer* sdk = Launch();
  Frames(60);
  sdk->onConversionDataSuccess(R"({"media_source": "adnet", "is_first_launch": true})");
  EXPECT_FALSE(SDKInitializer::checkGetSourceDone()) << "without a campaign id nothing is kept";
  sdk->onConversionDataSuccess(R"({"campaign_id": "c-1", "media_source": "adnet", "gone": null})");
  sdk->onConversionDataSuccess(R"({"campaign_id": "c-2", "media_source": "other"})");
  sdk->onConversionDataSuccess("not json");
  sdk->onAppOpenAttribution(R"({"link": "https://drumlin.example/x"})");

  const AnalyticsRows rows = Rows();
  const auto data = rows.Of("appsflyer_conversion_data");
  // The three JSON objects give a row each. The text that is not JSON gives none, and the
  // attribution data goes under an event name of its own.
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[1].Value("campaign_id"), "c-1");
  // A JSON null reaches analytics as an absent value.
  EXPECT_EQ(data[1].Value("gone"), "<absent>");
  EXPECT_EQ(data[1].params[0].type, "string");
  // The first data with a campaign id wins: c-1 and its adnet stay although c-2 came later.
  EXPECT_EQ(BrindlePlayerPrefs::CampaignSource(), "c-1");
  EXPECT_EQ(BrindlePlayerPrefs::NetworkSource(), "adnet");
  EXPECT_EQ(rows.Property("trafic_source"), "c-1");
  EXPECT_EQ(rows.Property("network_source"), "adnet");
  EXPECT_TRUE(SDKInitializer::checkGetSourceDone());
  ASSERT_EQ(rows.Of("appsflyer_attribution_data").size(), 1u);
  EXPECT_EQ(rows.Of("appsflyer_attribution_data")[0].Value("link"), "https://drumlin.example/x");
}

TEST_F(SDKInitializerTest, ServicesInitStartsTheGameServicesWhenItStarts) {
  engine::GameObject::Create("Services")->AddComponent<ServicesInit>();
  // Adding the component is not enough: MinValue, the mark of a first open not yet recorded,
  // remains until a frame runs.
  EXPECT_EQ(BrindlePlayerPrefs::FirstOpen(), engine::DateTime::MinValue);
  Frames(1);
  EXPECT_NE(BrindlePlayerPrefs::FirstOpen(), engine::DateTime::MinValue);
}

TEST_F(SDKInitializerTest, TheOtherStarterSendsConversionDataOncePerInstallAndKeepsNoSources) {
  auto* starter = engine::GameObject::Create("AppsFlyer")->AddComponent<AppsFlyersInitializer>();
  // Nothing in this test brings Firebase up, so the flag is set by hand; otherwise the event would
  // wait in the queue and leave no row.
  GameAnalytics::SetIsFirebaseInitialized(true);
  Frames(2);
  EXPECT_TRUE(AppsFlyer::isStarted());
  starter->onConversionDataSuccess(R"({"campaign_id": "c-1"})");
  starter->onConversionDataSuccess(R"({"campaign_id": "c-2"})");
  // The second call adds no row, as the stored has_sent_conversionData flag is already 1.
  EXPECT_EQ(Rows().Of("appsflyer_conversion_data").size(), 1u);
  // Default is the answer while no source has been kept.
  EXPECT_EQ(BrindlePlayerPrefs::CampaignSource(), "Default");
  EXPECT_EQ(SDKPlayerPrefs::GetInt("has_sent_conversionData"), 1);
}

}  // namespace
