// GameAnalytics against the real analytics store, through the frame loop and the virtual clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentBuilder.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/device/Reachability.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsController.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "platform/ServiceFixture.h"
#include "platform/analytics/AnalyticsRows.h"
#include "platform/analytics/AnalyticsStore.h"

namespace {

using testing_support::AnalyticsRows;

// Starts with Firebase marked ready, so logged calls are written at once instead of being queued;
// a test about the queue has to switch that off again itself.
class GameAnalyticsStoreTest : public testing_support::ServiceTest {
 protected:
  // The base set-up runs first because the flag belongs to the launch it prepares.
  void SetUp() override {
    ServiceTest::SetUp();
    GameAnalytics::SetIsFirebaseInitialized(true);
  }
  // Builds a new reader on each call, so a test that logs more events must call it again to see
  // them.
  AnalyticsRows Rows() const { return AnalyticsRows(dir / platform::AnalyticsStore::kFileName); }
};

// The cases run in order on one install and the counters add up. The inter request leaves 1, 0, 0,
// the inter load after it gives 1, 1, 0, and a native load or a banner show changes nothing.
TEST_F(GameAnalyticsStoreTest, AnAdStepCountsOnlyLoadsOfItsOwnTypeAndCarriesTheCountersAfterIt) {
  struct Case {
    AdType type;
    AdRequestType step;
    const char* requestType;
    // Running totals for the whole table, not the change made by this step, so moving or adding a
    // case shifts the numbers of those after it.
    std::array<int64_t, 3> counters;  // banner, inters, reward after the step
  };
  const Case cases[] = {
      {AdType::banner, AdRequestType::load, "banner_load", {1, 0, 0}},
      {AdType::inter, AdRequestType::request, "inter_request", {1, 0, 0}},
      {AdType::inter, AdRequestType::load, "inter_load", {1, 1, 0}},
      {AdType::videorewarded, AdRequestType::loadsuccess, "videorewarded_loadsuccess", {1, 1, 0}},
      {AdType::videorewarded, AdRequestType::load, "videorewarded_load", {1, 1, 1}},
      {AdType::native, AdRequestType::load, "native_load", {1, 1, 1}},
      {AdType::banner, AdRequestType::show, "banner_show", {1, 1, 1}},
  };
  // Fixes the answer to "offline" whatever the test machine's network is; each event is then
  // expected to carry "False".
  engine::Reachability::SetOverride(false);
  AdsController::currentInterPosition = InterstitialPositionType::Close_Shop;
  AdsController::currentRewardPosition = RewardedPositionType::UnlockGun;
  // Every step is logged before the file is read, so the expected counters can only match if each
  // event took its values at the time of its call.
  for (const Case& c : cases) GameAnalytics::LogAdEvent(c.type, c.step, "MaxInstances");
  const auto infos = Rows().Of("ads_info");
  // Fatal on a mismatch, because the loop pairs event i with case i and would otherwise index past
  // the table or compare the wrong rows.
  ASSERT_EQ(infos.size(), std::size(cases));
  for (size_t i = 0; i < infos.size(); ++i) {
    SCOPED_TRACE(cases[i].requestType);
    const auto& e = infos[i];
    // Guards the access by index below, which checks the order of the parameters as well as their
    // names.
    ASSERT_EQ(e.params.size(), 6u);
    const std::vector<std::string> names = {"ad_request_type",   "position",          "internet_enable",
                                            "bannerloadedcount", "intersloadedcount", "rewardloadedcount"};
    for (size_t p = 0; p < names.size(); ++p) {
      EXPECT_EQ(e.params[p].name, names[p]);
      // The first three parameters are text, including the connection state, and the three
      // counters are integers.
      EXPECT_EQ(e.params[p].type, p < 3 ? "string" : "int");
    }
    EXPECT_EQ(e.Value("ad_request_type"), cases[i].requestType);
    // Only inter and videorewarded have a position of their own, taken from the fields set above;
    // banner and native fall back to "others".
    const char* position = cases[i].type == AdType::inter           ? "Close_Shop"
                           : cases[i].type == AdType::videorewarded ? "UnlockGun"
                                                                    : "others";
    EXPECT_EQ(e.Value("position"), position) << "the ads controller's latest request of that type";
    EXPECT_EQ(e.Value("internet_enable"), "False");
    EXPECT_EQ(e.Value("bannerloadedcount"), std::to_string(cases[i].counters[0]));
    EXPECT_EQ(e.Value("intersloadedcount"), std::to_string(cases[i].counters[1]));
    EXPECT_EQ(e.Value("rewardloadedcount"), std::to_string(cases[i].counters[2]));
  }
  // The banner counter is also kept in the preferences. Two banner steps ran, but only the load
  // counted.
  EXPECT_EQ(SDKPlayerPrefs::GetInt("user_banner_loaded_count"), 1);
}

// Three impressions of 2.0 test two things at once: the full record of each impression, and the
// running total that becomes a separate event once it passes 5.0.
TEST_F(GameAnalyticsStoreTest, RevenueIsRecordedWithItsFifteenParametersAndAddedUpPastTheThreshold) {
  AdsController::currentInterPosition = InterstitialPositionType::Level_Complete;
  // These two values come back in the record as daysFromInstall 2 and timeEngageToday 3.
  SDKLogsPrefs::SetDayFromInstall(2);
  SDKLogsPrefs::SetEngageTimeToday(3);
  for (int i = 0; i < 3; ++i)
    GameAnalytics::LogAdRevenue("unit-" + std::to_string(i), "maxapplovin", "AdNet", AdType::inter,
                                AdRequestType::impression, 2.0, "Level_Complete", "", "USD");
  const AnalyticsRows rows = Rows();
  const auto impressions = rows.Of("ads_impression");
  ASSERT_EQ(impressions.size(), 3u);
  // Name, type and text of each parameter of the third impression, in the order sent. The inters
  // count of 3 includes the impression being recorded, and an empty country is still sent, as an
  // empty string.
  const std::vector<std::array<std::string, 3>> expected = {
      {"ad_id", "string", "unit-2"},
      {"mediation", "string", "maxapplovin"},
      {"ad_network", "string", "AdNet"},
      {"ad_type", "string", "inter"},
      {"ad_revenue", "double", "2.0"},
      {"placement", "string", "Level_Complete"},
      {"country", "string", ""},
      {"currency", "string", "USD"},
      {"position", "string", "Level_Complete"},
      {"bannerimpressioncount", "int", "0"},
      {"intersimpressioncount", "int", "3"},
      {"rewardimpressioncount", "int", "0"},
      {"daysFromInstall", "int", "2"},
      {"timeEngageToday", "int", "3"},
      {"stageReached", "int", "1"},
  };
  const auto& last = impressions[2];
  ASSERT_EQ(last.params.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(last.params[i].name, expected[i][0]);
    EXPECT_EQ(last.params[i].type, expected[i][1]) << expected[i][0];
    EXPECT_EQ(last.params[i].value, expected[i][2]) << expected[i][0];
  }
  // 2 + 2 + 2 passes 5.0 on the third: one event with the whole 6.0, and the total starts over.
  const auto balloons = rows.Of("ad_impression_balloon");
  // One crossing gives two rows, one for each service. After the second impression the total is
  // 4.0, still below the threshold, so nothing was sent then.
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[0].service, "firebase");
  EXPECT_EQ(balloons[0].Value("ad_revenue"), "6.0");
  EXPECT_EQ(balloons[0].params[0].type, "double");
  EXPECT_EQ(balloons[0].Value("ad_currency"), "USD");
  EXPECT_EQ(balloons[1].service, "appsflyer");
  // The same sum has another form here: Firebase gets a double, read back as "6.0", while
  // AppsFlyer has "6".
  EXPECT_EQ(balloons[1].Value("ad_revenue"), "6");
  EXPECT_EQ(rows.Names().back(), "ad_impression_balloon") << "after the third impression's record";
  // The whole 6.0 has been reported, so nothing is carried on: the total is 0 and not the 1.0
  // above the threshold.
  EXPECT_EQ(SDKPlayerPrefs::GetString("roas_ad_word_by_threshold"), "0");

  // The total carries over launches; a bad stored total or a bad revenue never blocks it for good.
  GameAnalytics::LogRoasAd(1.25, "USD");
  // The total is stored as text in the preferences, so a new launch continues from 1.25.
  Relaunch(kFirstLaunch + kHour);
  EXPECT_EQ(SDKPlayerPrefs::GetString("roas_ad_word_by_threshold"), "1.25");
  // A NaN added to the total would make it NaN, and since NaN compares false with any number the
  // threshold would never be passed again. The -1.0 after it would pull the total down to 0.25.
  // Both are dropped.
  GameAnalytics::LogRoasAd(std::nan(""), "USD");
  GameAnalytics::LogRoasAd(-1.0, "USD");
  EXPECT_EQ(SDKPlayerPrefs::GetString("roas_ad_word_by_threshold"), "1.25");
  // A stored text that is no number counts as 0, so the next revenue of 0.5 becomes the new total.
  SDKPlayerPrefs::SetString("roas_ad_word_by_threshold", "garbage");
  GameAnalytics::LogRoasAd(0.5, "USD");
  EXPECT_EQ(SDKPlayerPrefs::GetString("roas_ad_word_by_threshold"), "0.5");
}

// Event parameters are fixed when the call is made, but the player id is looked up when the queued
// call runs. The test changes both between queueing and start-up to tell the two apart.
TEST_F(GameAnalyticsStoreTest, CallsBeforeStartUpGoOutInOrderWithTheValuesOfTheirMomentAndTheLatestPlayerId) {
  // Undoes the ready flag set by the fixture, so the Firebase calls below are queued.
  GameAnalytics::SetIsFirebaseInitialized(false);
  GameAnalytics::LogAdEvent(AdType::banner, AdRequestType::load, "AdsController");
  // The argument does not reach the store: both services end up with the id from the player
  // preferences.
  GameAnalytics::SetUserID("ignored");
  GameAnalytics::LogAdEvent(AdType::banner, AdRequestType::load, "AdsController");
  GameAnalytics::LogEventAppsFlyer("af_login", {{"session_id", "1"}});
  // Set after SetUserID was called, so a 42 in the store proves the late lookup.
  BrindlePlayerPrefs::SetPlayerId(42);
  // Half a second of frames at 60 a second; time passing alone must not release the queue.
  Frames(30);
  EXPECT_EQ(Rows().Names(), std::vector<std::string>{}) << "nothing of Firebase before it starts";
  EXPECT_EQ(Rows().Names("appsflyer"), std::vector<std::string>{"af_login"}) << "AppsFlyer goes at once";

  // The queue is emptied inside this call, with no frame needed, so the rows can be read right
  // after it.
  GameAnalytics::SetIsFirebaseInitialized(true);
  EXPECT_EQ(GameAnalytics::QueuedFirebaseCalls(), 0u);
  const AnalyticsRows rows = Rows();
  const auto infos = rows.Of("ads_info");
  ASSERT_EQ(infos.size(), 2u);
  // Both loads had happened before anything was sent, so counters read late would give 2 in both
  // events.
  EXPECT_EQ(infos[0].Value("bannerloadedcount"), "1") << "as it was when recorded";
  EXPECT_EQ(infos[1].Value("bannerloadedcount"), "2");
  EXPECT_EQ(rows.Property("user_id"), "42") << "read when the call finally ran";
  EXPECT_EQ(rows.Property("customer_user_id", "appsflyer"), "42");
}

// Time is counted in whole seconds from the latest start of the same level, with the fraction
// dropped. A text passed by the caller takes precedence over the measured time.
TEST_F(GameAnalyticsStoreTest, ALevelEndWithoutATimeOfItsOwnSendsTheSecondsPlayedSinceItsStart) {
  GameAnalytics::LogGamePlayData(4, GAMEPLAY_STATE::START_LEVEL, nullptr);
  Frames(150);  // 2.5 s
  GameAnalytics::LogGamePlayData(4, GAMEPLAY_STATE::LOSE, nullptr);
  GameAnalytics::LogGamePlayData(4, GAMEPLAY_STATE::START_LEVEL, nullptr);
  // 2250 frames are 37.5 s, sent as "37". A measure that still ran from the first start would give
  // 40.
  Frames(60 * 37 + 30);
  GameAnalytics::LogGamePlayData(4, GAMEPLAY_STATE::WIN, nullptr);
  GameAnalytics::LogGamePlayData(9, GAMEPLAY_STATE::LOSE, nullptr);  // never started in this run
  GameAnalytics::LogGamePlayData(9, GAMEPLAY_STATE::LOSE, nullptr, "given");
  const auto ends = Rows().Of("stage_end");
  // Starts produce no stage_end, so the four rows are the two ends of level 4 followed by the two
  // of level 9.
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[0].Value("time_progress"), "2");
  EXPECT_EQ(ends[1].Value("time_progress"), "37");
  // Without a known start the parameter is still sent, but empty, so it cannot be taken for a
  // level of zero seconds.
  EXPECT_EQ(ends[2].Value("time_progress"), "");
  EXPECT_EQ(ends[3].Value("time_progress"), "given");
  // The win of level 4 set the property; the later losses of level 9 leave it alone.
  EXPECT_EQ(Rows().Property("last_level_play"), "4");
}

// Each first-time event leaves a marker in the store, and the amount it is checked against is the
// in-code default of 50, as no configuration is fetched here.
TEST_F(GameAnalyticsStoreTest, FirstStartsAndPassesAreSentOncePerInstallBelowTheCheckingAmount) {
  struct Case {
    int level;
    GAMEPLAY_STATE state;
    // Names of the events this one step adds, in order, not all those recorded so far.
    std::vector<std::string> sent;
  };
  // The order matters, since a case relies on markers left by earlier ones. A skip counts as a
  // pass, so level 49 gets its first pass that way. Level 49 is the last one below the amount; 50
  // itself already gets no first-time event.
  const Case cases[] = {
      {3, GAMEPLAY_STATE::START_LEVEL, {"stage_3_first_start", "stage_start"}},
      {3, GAMEPLAY_STATE::START_LEVEL, {"stage_start"}},
      {3, GAMEPLAY_STATE::WIN, {"stage_3_first_pass", "stage_end"}},
      {3, GAMEPLAY_STATE::WIN, {"stage_end"}},
      {3, GAMEPLAY_STATE::SKIP, {"stage_end"}},  // passed already
      {49, GAMEPLAY_STATE::SKIP, {"stage_49_first_pass", "stage_end"}},
      {50, GAMEPLAY_STATE::START_LEVEL, {"stage_start"}},
      {60, GAMEPLAY_STATE::START_LEVEL, {"stage_start"}},
      {60, GAMEPLAY_STATE::WIN, {"stage_end"}},
  };
  // Number of names already checked. The file keeps growing over the loop, so each step compares
  // only the names from this index on.
  size_t seen = 0;
  for (const Case& c : cases) {
    GameAnalytics::LogGamePlayData(c.level, c.state, nullptr);
    const std::vector<std::string> names = Rows().Names();
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(seen), names.end()), c.sent)
        << "level " << c.level << " state " << static_cast<int>(c.state);
    seen = names.size();
  }
  const auto rows = Rows();
  EXPECT_EQ(rows.Of("stage_3_first_pass")[0].Value("type_pass"), "Win");
  EXPECT_EQ(rows.Of("stage_49_first_pass")[0].Value("type_pass"), "Skip");
  // Index 2 is the skip of level 3, after the two wins of that level.
  const auto skip = rows.Of("stage_end")[2];
  EXPECT_EQ(skip.Value("type_pass"), "Skip");
  // "<absent>" means the parameter is missing altogether, unlike the empty text sent for a loss
  // whose start is unknown.
  EXPECT_EQ(skip.Value("time_progress"), "<absent>") << "a skip has no time";
  // The markers live in the store, for the install.
  Relaunch(kFirstLaunch + kHour);
  // Set again for the new launch so that the event is written and not left in the queue.
  GameAnalytics::SetIsFirebaseInitialized(true);
  GameAnalytics::LogGamePlayData(3, GAMEPLAY_STATE::START_LEVEL, nullptr);
  EXPECT_EQ(Rows().Names().back(), "stage_start");
  // Still the single row from the first launch, which the file has kept.
  EXPECT_EQ(Rows().Of("stage_3_first_start").size(), 1u);
}

// Tests the wiring from asset data to a stored event: the click handler is found by component and
// method name, with no code connecting the two.
TEST_F(GameAnalyticsStoreTest, AButtonWithAClickLogRecordsItsScreenAndName) {
  // The ref "." points at the object itself, so the button calls the ButtonClickLog next to it on
  // the same object.
  const auto tmpl = engine::ReadTemplateAsset(engine::Json::parse(R"({"type": "Template", "root": {
      "name": "ShopButton",
      "components": [
        {"type": "ButtonClickLog", "nameScreen": "Shop", "nameButton": "Watch"},
        {"type": "Button", "onClick": [{"target": {"ref": "."}, "method": "ButtonClickLog.LogEventButtonClick"}]}
      ]}})"),
                                              "resources/ShopButton.json");
  engine::GameObject* button = engine::Instantiate(*tmpl);
  // Raises the click directly, so no pointer input or layout is involved.
  button->GetComponent<engine::Button>()->onClick.Invoke();
  const auto views = Rows().Of("reward_view");
  ASSERT_EQ(views.size(), 1u);
  // Screen and button name are joined with an underscore into one parameter.
  EXPECT_EQ(views[0].Value("button_pos"), "Shop_Watch");
}

}  // namespace
