// The game services against a real drumlin-server on loopback: registration on the first launch,
// the audience request after it, later launches, and every way the server can fail the game.
#include "game/services/GameServices.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/settings/Settings.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/CorvaneSDK.h"
#include "game/services/LeaderboardTasks.h"
#include "game/services/RestClient.h"
#include "support/EngineFixture.h"
#include "support/ServerProcess.h"

namespace {

using testing_support::PumpUntil;
using testing_support::ServerProcess;
using testing_support::TempDir;

// Matched against the server's request log; the status is part of the text, so only successful
// registrations count.
constexpr const char* kRegister = "POST /v3/games/players 200";
// Ends before the player id, so alone it counts requests for any player with any status. Tests
// append the id and status, as in "1 200", to narrow it.
constexpr const char* kAudience = "GET /v4/games/players/audiencewelfare?playerId=";

// Each test starts its own server and reads that server's log, which shows how many requests were
// really made and not just what the client believes.
class GameServicesTest : public testing_support::EngineTest {
 protected:
  // The address is written last and replaces one passed in the map. No none.json is created here,
  // so the settings come from the map alone.
  void PointAt(const std::string& url, std::map<std::string, std::string> more = {}) {
    more["DRUMLIN_SERVER_URL"] = url;
    engine::Settings::Load(settingsDir / "none.json", more);
  }
  // Starts the services as a launch does and waits until every request it made has completed.
  static void Launch() {
    GameServices::Instance().Initialize();
    // Both conditions are needed: the audience request follows registration and can still be
    // running when initializing is over. Counting log lines before it ends would give unstable
    // results.
    ASSERT_TRUE(PumpUntil(
        [] { return !GameServices::Instance().IsInitializing() && engine::HttpClient::inFlightCount() == 0; }));
  }
  // The next launch: a new engine run on the same store and settings.
  static void Relaunch() {
    // The old engine has to be shut down before the next one starts. The settings are not loaded
    // again, so the server address stays the one last given to PointAt.
    engine::Engine::Shutdown();
    engine::Engine::Init({});
    engine::SceneManager::CreateScene("Test");
  }
  // Checks the stored keys as well as the getter: -1 is what PlayerId() answers when nothing is
  // stored, and a failed registration must not write it.
  static void ExpectNotRegistered() {
    EXPECT_FALSE(GameServices::Instance().IsInitialized());
    EXPECT_FALSE(GameServices::Instance().IsInitializing());
    EXPECT_FALSE(GameServices::Instance().isReportingPlayer);
    EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), -1);
    EXPECT_FALSE(engine::KeyValueStore::Instance().HasKey("brindle_player_id"));
    EXPECT_FALSE(engine::KeyValueStore::Instance().HasKey("brindle_device_id"));
  }

  // A member, so the directory outlives every relaunch within a test.
  TempDir settingsDir;
};

// A new server hands out player id 1, which is why the id can be compared with a fixed number.
TEST_F(GameServicesTest, AFirstLaunchRegistersStoresTheIdAndAsksOnceForTheAudience) {
  ServerProcess server;
  PointAt(server.url());
  Launch();
  EXPECT_TRUE(GameServices::Instance().IsInitialized());
  EXPECT_TRUE(GameServices::Instance().isFirstOpen);
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 1);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("brindle_player_id"), 1);
  EXPECT_EQ(BrindlePlayerPrefs::PlayerName(), "Player1");
  // The server answers the device id it was sent: the install's own.
  EXPECT_EQ(BrindlePlayerPrefs::DeviceId(), CorvaneSDK::DeviceId());
  EXPECT_EQ(server.CountLines(kRegister), 1);
  EXPECT_EQ(server.CountLines(std::string(kAudience) + "1 200"), 1);
  // Counted a second time without id and status, so an extra request that failed or asked for
  // another player, such as -1, would show up.
  EXPECT_EQ(server.CountLines(kAudience), 1);
}

// The stored player id decides between the two paths: with it, Initialize asks for the audience
// under that id and sends no registration.
TEST_F(GameServicesTest, ALaterLaunchSkipsRegistrationAndOnlyAsksForTheAudience) {
  ServerProcess server;
  PointAt(server.url());
  Launch();
  Relaunch();
  Launch();
  EXPECT_FALSE(GameServices::Instance().isFirstOpen);
  EXPECT_TRUE(GameServices::Instance().IsInitialized());
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 1);
  // Without a status in the text, a refused second registration would be counted too.
  EXPECT_EQ(server.CountLines("POST /v3/games/players"), 1);
  EXPECT_EQ(server.CountLines(std::string(kAudience) + "1 200"), 2);
}

// The server is started only to obtain a port that is then closed again, so the first launch meets
// a refused connection at an address where a server can come back later.
TEST_F(GameServicesTest, AnOfflineFirstLaunchKeepsMinusOneAndTheNextLaunchRegisters) {
  TempDir data;
  int port = 0;
  {
    ServerProcess first({}, 0, data.path());
    port = first.port();
    PointAt(first.url());
  }  // gone: connections are refused
  Launch();
  ExpectNotRegistered();
  Relaunch();
  // Takes the earlier port because the settings still name the first server's address.
  ServerProcess back({}, port, data.path());
  // If the port had gone to another process the launch below would fail for a reason unrelated to
  // the client.
  ASSERT_EQ(back.port(), port);
  Launch();
  EXPECT_TRUE(GameServices::Instance().IsInitialized());
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 1);
}

// Covers both entry points during a running registration, Initialize and ReportNewPlayer, and then
// Initialize once more after it has succeeded.
TEST_F(GameServicesTest, ASecondInitializeWhileTheFirstRegistrationRunsDoesNothing) {
  ServerProcess server;
  PointAt(server.url());
  GameServices::Instance().Initialize();
  // The answer cannot have been handled yet, as no frame has run; without this check the second
  // call might test the finished state instead.
  ASSERT_TRUE(GameServices::Instance().IsInitializing());
  GameServices::Instance().Initialize();
  GameServices::Instance().ReportNewPlayer();
  ASSERT_TRUE(
      PumpUntil([] { return !GameServices::Instance().IsInitializing() && engine::HttpClient::inFlightCount() == 0; }));
  EXPECT_EQ(server.CountLines("POST /v3/games/players"), 1);
  EXPECT_EQ(server.CountLines(kAudience), 1);
  // Initialised now: a later call does nothing either.
  GameServices::Instance().Initialize();
  // Gives a wrongly started request some frames to appear before the count is read.
  Frames(5);
  EXPECT_EQ(engine::HttpClient::inFlightCount(), 0u);
}

// Whatever goes wrong, the game runs on with nothing stored, and the next launch tries again.
TEST_F(GameServicesTest, AFailedRegistrationStoresNothing) {
  TempDir files;
  // The certificate files must exist before a case passes their paths to the server.
  ASSERT_TRUE(ServerProcess::MakeCertificate(files.path()));
  // 2 << 20 is 2097152, so the name alone is 2 MB. The JSON around it is valid, which leaves size
  // as the only reason to reject it.
  const std::string big = R"({"playerId":7,"deviceId":"d","name":")" + std::string(2 << 20, 'n') + R"("})";
  files.Write("big.json", big);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // Set for the server that accepts the launch but is paused and stays silent.
    bool pause = false;
  };
  // A fault names the request, then the status and body to answer with; "@" takes the body from a
  // file. The 200 answers matter most: a success status is not enough, and 1e30 is valid JSON but
  // fits no integer player id.
  const Case cases[] = {
      {"500", {"--fault", "POST /v3/games/players=500:{\"error\":\"down\"}"}},
      {"200 that is not JSON", {"--fault", "POST /v3/games/players=200:<html>ok</html>"}},
      {"200 without a device id", {"--fault", "POST /v3/games/players=200:{\"playerId\":7,\"name\":\"n\"}"}},
      {"200 with an id too large",
       {"--fault", "POST /v3/games/players=200:{\"playerId\":1e30,\"deviceId\":\"d\",\"name\":\"n\"}"}},
      {"oversized body", {"--fault", "POST /v3/games/players=200:@" + (files / "big.json")}},
      {"never answers", {}, true},
      {"untrusted certificate", {"--cert", files / "cert.pem", "--key", files / "key.pem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case, so its log holds the requests of this case only.
    ServerProcess server(c.args);
    // Paused before the launch, so the registration gets no answer and has to run into the
    // time-out.
    if (c.pause) server.Pause();
    // Only the silent server meets a short time-out: on a loaded machine a TLS handshake or a 2 MB
    // answer can take longer than 300 ms, which would make those cases time-outs instead.
    PointAt(server.url(), c.pause ? std::map<std::string, std::string>{{"DRUMLIN_HTTP_TIMEOUT_MS", "300"}}
                                  : std::map<std::string, std::string>{});
    Launch();
    ExpectNotRegistered();
    Frames(10);
    // The audience request needs a player id, so it must not follow a failed registration, even
    // some frames later.
    EXPECT_EQ(server.CountLines(kAudience), 0);
    // Begins the next case as a new launch. As nothing was stored, that launch tries to register
    // again instead of taking the path for a known player.
    Relaunch();
  }
}

TEST_F(GameServicesTest, TheRegistrationBodyHasTheServersKeysInOrderAndThePerInstallId) {
  const std::string body = ReportPlayerTask::Body("");
  // The pattern fixes the order of the keys and has no room for others. An empty advertising id
  // and an unset name are sent as null, not as "". The only group captures the install id: 36
  // characters, lower-case hex and hyphens.
  const std::regex shape(
      R"re(\{"advertisingId":null,"name":null,"dModel":"[^"]+","dName":"[^"]+","dIdentifier":"([0-9a-f-]{36})",)re"
      R"re("dOs":"[^"]+","dCpuCount":[1-9][0-9]*,"dMemory":[0-9]+,"dLanguage":"[A-Za-z]+","afid":"default"\})re");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(body, m, shape)) << body;
  // The id is the one kept in the store for this install, random (version 4), not the machine's.
  EXPECT_EQ(m[1].str(), engine::KeyValueStore::Instance().GetString(platform::NativeHelpers::kInstallIdKey));
  // In the 8-4-4-4-12 layout of a UUID the third group begins at index 14, after 8 + 1 + 4 + 1
  // characters, and its first digit is the version.
  EXPECT_EQ(m[1].str()[14], '4');
  BrindlePlayerPrefs::SetPlayerName("Ann");
  EXPECT_NE(ReportPlayerTask::Body("ad-1").find(R"("advertisingId":"ad-1","name":"Ann")"), std::string::npos);
}

// Looks at the built request only; nothing is sent, so the address needs no server behind it.
TEST_F(GameServicesTest, RequestsCarryTheirHeadersAndAQueryOnlyWhenThereIsOne) {
  // The trailing slash is deliberate input: joined with "/p" it must still give a single slash.
  PointAt("https://games.example.com/");
  engine::Application::SetIdentity("com.example.game", "1.0", "Game");
  struct Case {
    const char* method;
    RestClient::QueryParams query;
    const char* json;
    const char* url;
    bool contentType;
  };
  // Names and values are both escaped: the space becomes %20, the & inside a value %26 so that it
  // does not split the pair, and é its two UTF-8 bytes. A body is kept for POST and PUT; DELETE
  // drops it, and the content type with it.
  const Case cases[] = {
      {"GET", {}, "", "https://games.example.com/p", false},
      {"GET", {{"a b", "1&2"}, {"c", "é"}}, "", "https://games.example.com/p?a%20b=1%262&c=%C3%A9", false},
      {"POST", {}, "", "https://games.example.com/p", false},
      {"POST", {}, "{}", "https://games.example.com/p", true},
      {"PUT", {}, "{}", "https://games.example.com/p", true},
      {"DELETE", {}, "{}", "https://games.example.com/p", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    const engine::HttpRequest r = RestClient::BuildRequest(c.method, "/p", c.query, c.json);
    EXPECT_EQ(r.url, c.url);
    // Copied into a map for lookup by name; a missing header then reads as an empty string and
    // fails the comparison.
    std::map<std::string, std::string> headers(r.headers.begin(), r.headers.end());
    EXPECT_EQ(headers["pn"], "com.example.game");
    EXPECT_EQ(headers["p"], "1");
    // Uses count because operator[] would add the missing header.
    EXPECT_EQ(headers.count("Content-Type"), c.contentType ? 1u : 0u);
    EXPECT_EQ(r.body, c.contentType ? c.json : "");
  }
}

// What the server saw: a GET without parameters has no "?", a POST without a body no Content-Type.
TEST_F(GameServicesTest, TheServerSeesNoQuestionMarkAndNoContentTypeWhereThereIsNothingToSend) {
  ServerProcess server;
  PointAt(server.url());
  // -1 stands for "no answer yet" and lets the wait below see when both callbacks have run.
  int64_t getStatus = -1, postStatus = -1;
  RestClient::SendGetRequest("/remote-config", {},
                             [&](int64_t s, const std::string&, const std::string&) { getStatus = s; });
  RestClient::SendPostRequest("/v3/games/players/name", "",
                              [&](int64_t s, const std::string&, const std::string&) { postStatus = s; });
  ASSERT_TRUE(PumpUntil([&] { return getStatus >= 0 && postStatus >= 0; }));
  EXPECT_EQ(getStatus, 200);
  EXPECT_EQ(server.CountLines("GET /remote-config 200"), 1) << server.Log();
  // Searches for the bare "?" as well, since the line counted above would not reveal a second
  // request that had one.
  EXPECT_EQ(server.CountLines("GET /remote-config?"), 0);
  // Refused for want of a JSON body, which is what the client sent: none.
  EXPECT_EQ(postStatus, 415);
  EXPECT_EQ(server.CountLines("POST /v3/games/players/name 415 in=0B out="), 1) << server.Log();
  // Both log lines show an empty content type, the GET and the POST.
  EXPECT_EQ(server.CountLines("ct=-"), 2);
}

// PointAt is not called, so no server address is set. The launch must still come to an end, with
// the same state as after a refused connection.
TEST_F(GameServicesTest, WithoutAServerAddressEveryRequestFailsLikeAnUnreachableServer) {
  Launch();
  ExpectNotRegistered();
}

// The offered tasks against the server: scores in, boards out, a rename that shows on the board.
TEST_F(GameServicesTest, TheOfferedLeaderboardAndRenameTasksWorkAgainstTheServer) {
  ServerProcess server;
  PointAt(server.url());
  Launch();
  ASSERT_EQ(BrindlePlayerPrefs::PlayerId(), 1);
  // Shared by the tasks below: each finished task either raises this count or adds a message to
  // failures.
  int done = 0;
  std::vector<std::string> failures;
  auto ok = [&] { ++done; };
  auto fail = [&](const std::string& m) { failures.push_back(m); };
  // Waits for n finished tasks of either outcome, so a failure ends the wait at once and its
  // message can be reported instead of a time-out.
  auto wait = [&](int n) { ASSERT_TRUE(PumpUntil([&] { return done + static_cast<int>(failures.size()) >= n; })); };

  // Player class 2, score 5. Each task is awaited before the next so that the server handles them
  // in this order.
  LeaderboardAddScoreTask("weekly", ok, fail).AddScore(2, 5, R"({"gun":"SMG3"})");
  wait(1);
  // No class and no metadata this time; the board below must still show class 2 and the SMG3 entry
  // from the first call.
  LeaderboardAddScoreTask("weekly", ok, fail).AddScore(std::nullopt, 4, std::nullopt);
  wait(2);
  RenamePlayerTask(ok, fail).Rename("Ann");
  wait(3);
  ASSERT_TRUE(failures.empty()) << failures.front();

  std::optional<LeaderboardResponse> board;
  FetchLeaderboardTask(
      "weekly", [&](const LeaderboardResponse& r) { board = r; }, fail)
      .Fetch(GameServices::LeaderboardTypes::lifetime, std::nullopt, GameServices::LeaderboardType::Basic, "", 10, 0);
  // A failure also ends this wait, and the next line then prints its message.
  ASSERT_TRUE(PumpUntil([&] { return board.has_value() || !failures.empty(); }));
  ASSERT_TRUE(board) << failures.front();
  EXPECT_EQ(board->status, "ongoing");
  ASSERT_EQ(board->items.size(), 1u);
  EXPECT_EQ(board->items[0].playerId, 1);
  EXPECT_EQ(board->items[0].name, "Ann");
  EXPECT_EQ(board->items[0].score, 9);  // added: 5 + 4
  EXPECT_EQ(board->items[0].clazz, 2);
  EXPECT_EQ(board->items[0].rank, 1);
  EXPECT_EQ(board->items[0].metadata, R"({"gun":"SMG3"})");

  // Starts the count again, so wait(1) means the update below and not one of the earlier tasks.
  done = 0;
  LeaderboardUpdateScoreTask("weekly", ok, fail).UpdateScore(3, std::nullopt, std::nullopt);
  wait(1);
  // Without this the next wait would end at once on the board already fetched.
  board.reset();
  FetchLeaderboardTask(
      "weekly", [&](const LeaderboardResponse& r) { board = r; }, fail)
      .Fetch(GameServices::LeaderboardTypes::monthly, 2, GameServices::LeaderboardType::Friend, "", 10, 0);
  ASSERT_TRUE(PumpUntil([&] { return board.has_value() || !failures.empty(); }));
  ASSERT_TRUE(board);
  ASSERT_EQ(board->items.size(), 1u);
  EXPECT_EQ(board->items[0].score, 3);  // updated: set, not added
  // Player id and class appear in the query of the friends board; the class is the 2 passed to
  // Fetch, and the player id comes from the stored registration.
  EXPECT_EQ(
      server.CountLines(
          "GET /v3/games/leaderboards/weekly/scopes/monthly/friends?limit=10&aboveCount=0&playerId=1&class=2 200"),
      1)
      << server.Log();

  std::optional<PeriodicallyLeaderboardInfo> info;
  LeaderboardFetchPeriodicallyInfoTask(
      "weekly", [&](const PeriodicallyLeaderboardInfo& i) { info = i; }, fail)
      .FetchInfo();
  ASSERT_TRUE(PumpUntil([&] { return info.has_value() || !failures.empty(); }));
  // The seconds are optional inside an optional answer, so both are checked before the value is
  // read.
  ASSERT_TRUE(info && info->remainSeconds);
  EXPECT_GT(*info->remainSeconds, 0);
  // A weekly period leaves at most 604800 seconds.
  EXPECT_LE(*info->remainSeconds, 7 * 24 * 3600);
  EXPECT_EQ(server.CountLines("GET /v3/games/leaderboards/weekly/scopes/periodically/info 200"), 1);

  // Failures reach the failure callback once: an unknown scope, metadata that is not an object.
  size_t before = failures.size();
  FetchLeaderboardTask(
      "weekly", [&](const LeaderboardResponse&) { ++done; }, fail)
      .Fetch("yearly", std::nullopt, GameServices::LeaderboardType::Basic, "", 10, 0);
  LeaderboardAddScoreTask("weekly", ok, fail).AddScore(std::nullopt, 1, "[1]");
  // The two requests may finish in either order, so only their number is awaited. A success in
  // place of a failure would leave it short and end in a time-out.
  ASSERT_TRUE(PumpUntil([&] { return failures.size() == before + 2; }));
  // A few more frames, so that a callback made twice would be noticed.
  Frames(3);
  EXPECT_EQ(failures.size(), before + 2);
  // The two adds from the beginning; the one with an array as metadata got no 200.
  EXPECT_EQ(server.CountLines("/add 200"), 2);
}

// Facebook apps and a screen notch are answered with no, sharing opens the page instead, and the
// device id is the one kept for the install.
TEST_F(GameServicesTest, TheDesktopAnswersTheDeviceHelpersAsADesktopCan) {
  std::vector<std::string> opened;
  // Takes the place of the real opener, so the addresses are collected and no browser starts.
  engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  engine::Application::SetHeadless(false);  // headless runs only log pages
  EXPECT_FALSE(AndroidHelper::IsFBInstalled());
  EXPECT_FALSE(AndroidHelper::IsFBMessengerInstalled());
  EXPECT_FALSE(NotchUtil::hasDeviceNotch());
  AndroidShareHelper::ShareToFBMessenger("https://example.com/a");
  AndroidShareHelper::ShareToOthers("https://example.com/b");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
  EXPECT_GT(CorvaneSDK::UpTimeSeconds(), 0);

  const std::string id = CorvaneSDK::DeviceId();
  std::string heard;
  CorvaneSDK::RequestDeviceId(CorvaneIdentifierPluginCallback([&](const std::string& d) { heard = d; }));
  // The id is delivered through a callback, so a frame is run before the result is compared.
  Frames(1);
  EXPECT_EQ(heard, id);
  // Kept per install: a later launch has the same id; another install (a fresh store) another.
  Relaunch();
  // The id survives a relaunch because it is read from the store, which is why emptying the store
  // below changes it.
  EXPECT_EQ(CorvaneSDK::DeviceId(), id);
  engine::KeyValueStore::Instance().DeleteAll();
  Relaunch();
  EXPECT_NE(CorvaneSDK::DeviceId(), id);
}

}  // namespace
