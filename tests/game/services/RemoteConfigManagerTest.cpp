/*
 * Follows configuration values through their three stages: the in-code defaults before Firebase is
 * ready, the same defaults while a fetch runs, and the fetched values once they are activated. A
 * local server supplies the values from a JSON file, and FirebaseReady starts the fetch as a
 * launch would. The completion event is raised whether or not the fetch works, so code waiting for
 * it is not held up. Activated values are kept on disk and answer the first read of the next
 * launch, even without a server.
 */
#include "game/services/RemoteConfigManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/settings/Settings.h"
#include "game/services/GameAnalytics.h"
#include "platform/LocalServer.h"
#include "platform/ServiceFixture.h"
#include "platform/analytics/AnalyticsRows.h"
#include "platform/analytics/AnalyticsStore.h"

namespace {

using testing_support::FramesUntil;
using testing_support::LocalServer;

class RemoteConfigManagerTest : public testing_support::ServiceTest {
 protected:
  // The order is fixed: the file is written before the server that is told to read it, and the
  // address is known only once the server runs.
  void Serve(const std::string& values) {
    LocalServer::WriteFile(dir / "values.json", values);
    server.emplace(dir / "server", std::vector<std::string>{"--remote-config", (dir / "values.json").string()});
    ASSERT_TRUE(server->ok());
    engine::Settings::Load(dir / "none.json", {{"DRUMLIN_SERVER_URL", server->url()}});
  }
  // What the start-up does once Firebase is ready.
  static void FirebaseReady() {
    // The ready flag is set before initializing, in the order the start-up uses.
    RemoteConfigManager::SetIsFirebaseInitialized(true);
    RemoteConfigManager::InitializeRemoteConfig();
  }
  // Optional because one test runs without a server and another stops it before the second launch.
  std::optional<LocalServer> server;
};

// The served values differ from the defaults, so an answer of 1.5 or "{}" would show that
// something was fetched too early.
TEST_F(RemoteConfigManagerTest, BeforeFirebaseIsReadyReadsAnswerFromTheInCodeDefaultsOrTheCallers) {
  Serve(R"({"kpi_threshold": "1.5", "ads_config": "{}"})");
  EXPECT_DOUBLE_EQ(RemoteConfigManager::GetDouble("kpi_threshold"), 5.0);
  EXPECT_DOUBLE_EQ(RemoteConfigManager::GetDouble("checking_level_amount"), 50.0);
  EXPECT_EQ(RemoteConfigManager::GetLong("kpi_threshold"), 5);
  // Before Firebase is ready a default passed by the caller wins over the in-code one; without it
  // the in-code default answers.
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config", "x"), "x");
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config"), RemoteConfigManager::kDefaultAdsConfig);
  EXPECT_TRUE(RemoteConfigManager::GetBool("enable_splash_ads"));
  EXPECT_FALSE(RemoteConfigManager::GetBool("enable_server_analytics"));
  // An unknown key without a caller's default gives zero or an empty string and does not fail.
  EXPECT_EQ(RemoteConfigManager::GetLong("no_such_key"), 0);
  EXPECT_EQ(RemoteConfigManager::GetString("no_such_key"), "");
  EXPECT_EQ(RemoteConfigManager::lastestVersion(), "1.0.5");
  EXPECT_EQ(RemoteConfigManager::appUpdateType(), "Flexible");
  EXPECT_EQ(RemoteConfigManager::updateMessage(), "Please update the latest version!");
  EXPECT_FALSE(RemoteConfigManager::enableForceUpdate()) << "before ready, whatever the default";

  // The default network configuration, as the ads controller reads it.
  const auto doc = nlohmann::json::parse(RemoteConfigManager::kDefaultAdsConfig);
  EXPECT_EQ(doc.at("indexType"), 1);
  EXPECT_EQ(doc.at("delayToFirstInter"), 60);
  EXPECT_EQ(doc.at("interInterval"), 25);
  EXPECT_EQ(doc.at("interDelayAfterRewarded"), 20);
  EXPECT_EQ(doc.at("adNetworks"), nlohmann::json({"ironsource", "mopub"}));
  EXPECT_EQ(doc.at("adsNetworksShowRate"), nlohmann::json({0.5, 0.5}));
  EXPECT_EQ(doc.at("logNetwork"), nlohmann::json({"firebase"}));
  EXPECT_TRUE(doc.at("positions").empty());
}

TEST_F(RemoteConfigManagerTest, AFetchedValueAppliesAfterActivationSoAChangedAdsConfigCountsFromTheNextLaunch) {
  // Every value is served as text: "10" is read as a number, "0" as false, and ads_config is a
  // string that itself contains JSON, hence the escaped quotes.
  Serve(R"({"ads_config": "{\"interInterval\": 40}", "checking_level_amount": "10", "enable_force_update": "0"})");
  int done = 0;
  // Registered before the fetch starts, so the event cannot be missed.
  RemoteConfigManager::AddOnRemoteConfigDone([&] { ++done; });
  // Adds a key that has no in-code default and tries to replace one that has: extra_key is taken,
  // while kpi_threshold stays 5.0 and not 9.0.
  RemoteConfigManager::SetRemoteConfigParams({{"extra_key", std::string("extra")}, {"kpi_threshold", 9.0}});
  FirebaseReady();
  // Read at once, as the ads controller does half a second into the launch: the defaults still.
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config", "fallback"), RemoteConfigManager::kDefaultAdsConfig);
  // The default is true and applies from the moment Firebase is ready; the fetched "0" turns it
  // off further down.
  EXPECT_TRUE(RemoteConfigManager::enableForceUpdate());
  EXPECT_EQ(RemoteConfigManager::GetString("extra_key"), "extra");
  EXPECT_DOUBLE_EQ(RemoteConfigManager::GetDouble("kpi_threshold"), 5.0) << "an in-code default keeps its value";
  EXPECT_FALSE(RemoteConfigManager::firebaseFectchComplete());

  ASSERT_TRUE(FramesUntil([&] { return RemoteConfigManager::firebaseFectchComplete(); }));
  // Runs on a little, so that an event raised twice would be counted.
  Frames(2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config", "fallback"), R"({"interInterval": 40})");
  EXPECT_FALSE(RemoteConfigManager::enableForceUpdate());

  // The level events follow the fetched amount.
  GameAnalytics::SetIsFirebaseInitialized(true);
  // With the fetched amount of 10, level 12 gets no first start and level 9 does. Under the
  // default of 50 both would have had one.
  GameAnalytics::LogGamePlayData(12, GAMEPLAY_STATE::START_LEVEL, nullptr);
  GameAnalytics::LogGamePlayData(9, GAMEPLAY_STATE::START_LEVEL, nullptr);
  EXPECT_EQ(testing_support::AnalyticsRows(dir / platform::AnalyticsStore::kFileName).Names(),
            (std::vector<std::string>{"stage_start", "stage_9_first_start", "stage_start"}));

  // The next launch, with the server gone: the first read after Firebase is ready has it.
  server.reset();
  // The fetched values have to come from what the first launch stored, as no server is left to
  // ask.
  Relaunch(kFirstLaunch + kHour);
  FirebaseReady();
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config", "fallback"), R"({"interInterval": 40})");
}

// With no server the fetch fails, yet it must end like a successful one apart from the values,
// which stay at their defaults.
TEST_F(RemoteConfigManagerTest, AFailedFetchStillCompletesAndRaisesTheEvent) {
  int done = 0;
  RemoteConfigManager::AddOnRemoteConfigDone([&] { ++done; });
  FirebaseReady();  // no server configured
  EXPECT_EQ(done, 0) << "never inside the call";
  // The failure is reported from a later frame, so a caller can finish its own set-up before the
  // event arrives.
  Frames(3);
  EXPECT_TRUE(RemoteConfigManager::firebaseFectchComplete());
  EXPECT_EQ(done, 1);
  EXPECT_DOUBLE_EQ(RemoteConfigManager::GetDouble("kpi_threshold"), 5.0);
  // Once Firebase is ready the in-code default wins over the caller's "x", the reverse of the
  // order before it.
  EXPECT_EQ(RemoteConfigManager::GetString("ads_config", "x"), RemoteConfigManager::kDefaultAdsConfig);
}

}  // namespace
