// The audience request against a real drumlin-server: its rules reach the audience rule store as
// the server sends them, and answers the store cannot use change nothing.
#include "game/ads/AudienceManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/settings/Settings.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/core/Extension.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameServices.h"
#include "support/EngineFixture.h"
#include "support/ServerProcess.h"

namespace {

using P = InterstitialPositionType;
using testing_support::PumpUntil;
using testing_support::ServerProcess;
using testing_support::TempDir;

// Each test starts its own server process with the rules or faults it needs, launches the game
// services against it, and then reads the AudienceAdsManager singleton.
class AudienceTest : public testing_support::EngineTest {
 protected:
  // A first launch against a server whose every player gets `audience`; answers after the
  // registration and the audience request have completed.
  void LaunchWithRules(ServerProcess& server) {
    // Nothing in this fixture writes none.json, so the server address comes from the override map.
    engine::Settings::Load(files / "none.json", {{"DRUMLIN_SERVER_URL", server.url()}});
    GameServices::Instance().Initialize();
    // Both conditions are needed because the services can finish initializing while the audience
    // request is still in flight. A failed ASSERT in this helper leaves only the helper, and the
    // calling test carries on with its own checks.
    ASSERT_TRUE(PumpUntil(
        [] { return !GameServices::Instance().IsInitializing() && engine::HttpClient::inFlightCount() == 0; }));
    ASSERT_EQ(BrindlePlayerPrefs::PlayerId(), 1);
  }
  // Wraps the audience as the "default" entry, which goes to players without rules of their own,
  // and returns the path for --rules. Every call writes the same file name, so write the rules
  // before starting the server that uses them.
  std::string Rules(const std::string& audience) {
    return files.Write("rules.json", R"({"default": )" + audience + "}");
  }
  TempDir files;
};

TEST_F(AudienceTest, TheServersRulesSetTheStoreAsGiven) {
  struct Case {
    const char* what;
    const char* audience;
    std::vector<P> positions;
    int interval, firstDelay, reward, inGame;
    std::map<std::string, int> weights;
  };
  // The gaps come from the last readable entry as a whole, not merged key by key. In the fourth
  // case positions 4 and 9 survive, and entry 9 has no interval, so the result is 0 rather than
  // the 20 of entry 4, while its firstDelay 7 and intervalInGame 60 are taken. An absent
  // intervalInGame ends as 120, where the other absent gaps end as 0.
  const Case cases[] = {
      {"one position, in-game gap left out",
       R"({"interstitials":[{"positionId":8,"interval":30,"firstDelay":45,"rewardVideoInterval":15,"mediations":{"maxapplovin":1}}]})",
       {P::Level_Complete},
       30,
       45,
       15,
       120,
       {{"maxapplovin", 1}}},
      {"two positions: the last entry's gaps hold for all",
       R"({"interstitials":[{"positionId":4,"interval":20,"intervalInGame":50},{"positionId":5,"interval":40}]})",
       {P::Open_Shop, P::Close_Shop},
       40,
       0,
       0,
       120,
       {}},
      {"the same position twice is enabled once",
       R"({"interstitials":[{"positionId":8,"interval":10},{"positionId":8,"interval":11}]})",
       {P::Level_Complete},
       11,
       0,
       0,
       120,
       {}},
      {"an entry that cannot be read is skipped; the ones around it count",
       R"({"interstitials":[{"positionId":4,"interval":20},{"positionId":"x"},{"positionId":5,"interval":"soon","firstDelay":9},{"positionId":9,"firstDelay":7,"intervalInGame":60}]})",
       {P::Open_Shop, P::Open_Setting},
       0,
       7,
       0,
       60,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server({"--rules", Rules(c.audience)});
    // Taken before the launch, so that a clock value at or above it can only have been set during
    // this pass.
    const double before = Extension::UnbiasedTimeStamp();
    LaunchWithRules(server);
    const AudienceAdsManager& store = AudienceAdsManager::Instance();
    EXPECT_EQ(store.cacheInterstitialPositons, c.positions);
    EXPECT_EQ(store.timeInterval, c.interval);
    EXPECT_EQ(store.firstDelay, c.firstDelay);
    EXPECT_EQ(store.timeReward, c.reward);
    EXPECT_EQ(store.timeIntervalInGame, c.inGame);
    EXPECT_EQ(store.mediations, c.weights);
    EXPECT_TRUE(store.loadInterstialDataDone);
    // The interstitial gap and the ad clock start with the answer.
    EXPECT_GE(store.lastTimeWatchInterstitial, before);
    EXPECT_GE(store.timeInit, before);
    // Each pass has a new server and expects its player to get id 1, so the engine is restarted
    // and the stored keys are deleted to keep one pass's saved data out of the next.
    engine::Engine::Shutdown();
    engine::Engine::Init({});
    engine::SceneManager::CreateScene("Test");
    engine::KeyValueStore::Instance().DeleteAll();
  }
}

// A failed or unusable answer leaves the store as the asset made it; an empty list clears the
// server's positions (the defaults apply) and restarts the gap.
TEST_F(AudienceTest, AnswersTheStoreCannotUseChangeNothing) {
  // A fault is written as request, "=", status, ":" and body, so the first case becomes "GET
  // /v4/games/players/audiencewelfare=500:" followed by the error object.
  const std::string route = "GET /v4/games/players/audiencewelfare=";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool restartsGap;
  };
  const Case cases[] = {
      {"500", {"--fault", route + "500:{\"error\":\"down\"}"}, false},
      {"200 that is not JSON", {"--fault", route + "200:interstitials"}, false},
      {"200 whose list is not a list", {"--fault", route + "200:{\"interstitials\":{\"positionId\":8}}"}, false},
      {"200 without a list", {"--fault", route + "200:{}"}, true},
      {"200 with an empty list", {"--rules", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    // The rules path is filled in here because Rules writes the file at the moment it is called;
    // the table only marks which case needs one.
    if (args[0] == "--rules") args[1] = Rules(R"({"interstitials":[]})");
    ServerProcess server(args);
    // This has to be a copy, not a reference: the launch below works on the same singleton, and a
    // reference would compare the store with itself.
    const AudienceAdsManager fresh = AudienceAdsManager::Instance();
    LaunchWithRules(server);
    const AudienceAdsManager& store = AudienceAdsManager::Instance();
    // Proves that the request was really made. Without it, a launch that never asked would also
    // leave the store unchanged and pass.
    EXPECT_EQ(server.CountLines("GET /v4/games/players/audiencewelfare?playerId=1"), 1);
    EXPECT_TRUE(store.cacheInterstitialPositons.empty());
    EXPECT_EQ(store.timeInterval, fresh.timeInterval);
    EXPECT_EQ(store.firstDelay, fresh.firstDelay);
    EXPECT_EQ(store.timeReward, fresh.timeReward);
    EXPECT_EQ(store.defaultInterstitialPositons, fresh.defaultInterstitialPositons);
    EXPECT_FALSE(store.loadInterstialDataDone);
    // The time starts out negative, so zero or more means the answer restarted the gap. Even then
    // timeInit stays negative: a list without entries does not start the ad clock.
    EXPECT_EQ(store.lastTimeWatchInterstitial >= 0, c.restartsGap);
    EXPECT_LT(store.timeInit, 0);
    engine::Engine::Shutdown();
    engine::Engine::Init({});
    engine::SceneManager::CreateScene("Test");
    engine::KeyValueStore::Instance().DeleteAll();
  }
}

TEST_F(AudienceTest, EveryNewPlayerIdAsksForThatPlayersAudience) {
  // Only player 2 has rules here, so the first launch, which registers as player 1, must leave the
  // positions empty.
  ServerProcess server(
      {"--rules", files.Write("rules.json", R"({"players": {"2": {"interstitials":[{"positionId":3}]}}})")});
  LaunchWithRules(server);
  EXPECT_TRUE(AudienceAdsManager::Instance().cacheInterstitialPositons.empty());
  // Registering again (a second player on the server) stores id 2, which asks for its rules.
  BrindlePlayerPrefs::SetPlayerId(-1);
  GameServices::Instance().ReportNewPlayerToServer();
  // Waiting for the id alone would end too early, since storing it is what sends the audience
  // request; the in-flight count covers the answer.
  ASSERT_TRUE(
      PumpUntil([] { return BrindlePlayerPrefs::PlayerId() == 2 && engine::HttpClient::inFlightCount() == 0; }));
  EXPECT_EQ(AudienceAdsManager::Instance().cacheInterstitialPositons, std::vector<P>{P::PauseAds});
  // The status is part of the searched text, so only a request answered with 200 counts.
  EXPECT_EQ(server.CountLines("GET /v4/games/players/audiencewelfare?playerId=2 200"), 1);
}

// Pins the values the store holds before any server answer. The negative times mean that no ad has
// been seen and no clock started, which the tests above rely on when they tell a restarted gap by
// its sign.
TEST_F(AudienceTest, TheStoreStartsFromItsAsset) {
  const AudienceAdsManager& store = AudienceAdsManager::Instance();
  EXPECT_EQ(store.timeInterval, 25);
  EXPECT_EQ(store.firstDelay, 60);
  EXPECT_EQ(store.timeReward, 20);
  EXPECT_EQ(store.timeIntervalInGame, 120);
  EXPECT_FALSE(store.defaultInterstitialPositons.empty());
  EXPECT_LT(store.lastTimeWatchInterstitial, 0);
  EXPECT_LT(store.lastTimeWatchReward, 0);
  EXPECT_LT(store.timeInit, 0);
}

}  // namespace
