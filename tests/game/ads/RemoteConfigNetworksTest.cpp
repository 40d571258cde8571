// The remote-config rules' network list, from an "ads_config" fetched from a real local server in an
// earlier launch and activated, as the next launch's controller reads it half a second in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/settings/Settings.h"
#include "game/ads/AdsController.h"
#include "game/ads/IronSourceIntances.h"
#include "game/ads/MaxInstances.h"
#include "game/ads/MopubInstances.h"
#include "game/services/RemoteConfigManager.h"
#include "platform/LocalServer.h"
#include "platform/ServiceFixture.h"

namespace {

using testing_support::FramesUntil;
using testing_support::LocalServer;

// Runs two launches in one test: the first downloads the configuration from a local server, the
// second builds a controller that has to work from what was kept.
class RemoteConfigNetworksTest : public testing_support::ServiceTest {
 protected:
  // Launch one fetches `adsConfig` and keeps it; launch two (server gone) has it activated.
  void FetchedInAnEarlierLaunch(const std::string& adsConfig) {
    // The configuration is stored as a string value, JSON text inside JSON, and dump() adds the
    // escaping. This lets a test pass a document whose contents are wrong while values.json itself
    // stays valid.
    LocalServer::WriteFile(dir / "values.json", nlohmann::json{{"ads_config", adsConfig}}.dump());
    // Held in an optional so that it can be stopped partway through the function.
    std::optional<LocalServer> server(std::in_place, dir / "server",
                                      std::vector<std::string>{"--remote-config", (dir / "values.json").string()});
    ASSERT_TRUE(server->ok());
    engine::Settings::Load(dir / "none.json", {{"DRUMLIN_SERVER_URL", server->url()}});
    FirebaseReady();
    ASSERT_TRUE(FramesUntil([] { return RemoteConfigManager::firebaseFectchComplete(); }));
    Frames(2);
    // Stopped before the relaunch, so the second launch cannot fetch again and any configuration
    // it sees was kept from the first.
    server.reset();
    Relaunch(kFirstLaunch + kHour);
    FirebaseReady();
  }
  static void FirebaseReady() {
    RemoteConfigManager::SetIsFirebaseInitialized(true);
    RemoteConfigManager::InitializeRemoteConfig();
  }
  // The scene's adapters, in its order, under a remote-config controller; the networks started.
  static std::vector<std::string> NetworkList() {
    engine::GameObject* root = engine::GameObject::Create("AdsController");
    AdsController* ads = root->AddComponent<AdsController>();
    ads->loadConfigMode = GettingConfigMethod::REMOTE_CONFIG;
    // The order matters to the tests: the first adapter here, maxapplovin, is the one expected as
    // backup.
    ads->baseadsList = {engine::GameObject::Create("Max", root->transform())->AddComponent<MaxInstances>(),
                        engine::GameObject::Create("Iron", root->transform())->AddComponent<IronSourceIntances>(),
                        engine::GameObject::Create("Mopub", root->transform())->AddComponent<MopubInstances>()};
    // Comes after the mode and the adapter list are set, because the networks read back below are
    // chosen from them.
    ads->InitAllAdsNetwork();
    std::vector<std::string> out;
    for (BaseAds* n : ads->networks()) out.push_back(n->GetSource());
    return out;
  }
};

TEST_F(RemoteConfigNetworksTest, NamingOnlyTheLastAdapterGivesItThenTheFirstAsBackup) {
  FetchedInAnEarlierLaunch(R"({"adNetworks": ["MoPub"], "interInterval": 40})");
  engine::LogCapture log;
  // The document names mopub alone, so it leads; maxapplovin follows as the first adapter of the
  // scene, and ironsource, neither named nor first, is left out.
  EXPECT_EQ(NetworkList(), (std::vector<std::string>{"mopub", "maxapplovin"}));
  EXPECT_TRUE(log.ContainsPrefix("Get networkConfig from remote: "));
  EXPECT_EQ(AdsController::Instances->networkConfig.interInterval, 40);
}

TEST_F(RemoteConfigNetworksTest, ADocumentThatCannotBeReadLeavesTheDefaults) {
  FetchedInAnEarlierLaunch(R"({"adNetworks": "maxapplovin"})");
  // Capture has to begin before NetworkList(), since the configuration is read, and its failure
  // logged, inside that call.
  engine::LogCapture log;
  // With the document refused as a whole, all three adapters appear in the default order, which
  // differs from the scene's, and the interval below stays at the default 25.
  EXPECT_EQ(NetworkList(), (std::vector<std::string>{"ironsource", "mopub", "maxapplovin"}));
  EXPECT_TRUE(log.ContainsPrefix("Get networkConfig from remote fail \"adNetworks\": expected"));
  EXPECT_EQ(AdsController::Instances->networkConfig.interInterval, 25);
}

}  // namespace
