// drumlin-server as a program: what it refuses (and then stores nothing of), ids that survive a kill
// and are never given twice, the data files it serves, its command line and its clean stop.
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <fstream>
#include <optional>

#include "engine/net/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/ServerProcess.h"

// Starts the server as a child process and checks it from outside, over HTTP and through its log
// and exit status. Requests go through the engine's asynchronous client, and Send pumps until the
// reply is in, so the tests read as plain sequences of calls. Several tests rely on a server with
// fresh data numbering players 1, 2, 3 in the order they register. The command-line test uses
// RunServer instead, for runs that end by themselves without serving anything.
extern char** environ;

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using nlohmann::json;
using testing_support::PumpUntil;
using testing_support::ServerProcess;
using testing_support::TempDir;

// Sent as the "pn" header by default; a registration without that header is expected to get a 400.
constexpr const char* kGame = "com.drumlin.balloonshooter";

class ServerTest : public testing_support::EngineTest {
 protected:
  // Turns the callback client into a blocking call: the callback fills got, and the pump runs
  // until it is set. The checks here are EXPECT because ASSERT cannot be used in a function that
  // returns a value. Without a reply the test is marked failed and the caller gets a default
  // response.
  HttpResponse Send(const std::string& method, const std::string& url, const std::string& body = {},
                    std::vector<std::pair<std::string, std::string>> headers = {{"pn", kGame}}) {
    // The content type goes out only with a body, which is why the "no body" case expects 415 and
    // not 400.
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    std::optional<HttpResponse> got;
    HttpClient::Send({method, url, headers, body}, [&](HttpResponse r) { got = std::move(r); });
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
    return got.value_or(HttpResponse{});
  }
  // A body the server accepts, nulls included. The bad-request test parses it and spoils one field
  // at a time, so each refusal has a single cause.
  static std::string Registration(const std::string& deviceId = "install-1") {
    return json{{"advertisingId", nullptr}, {"name", nullptr},  {"dModel", "Desktop"}, {"dName", "host"},
                {"dIdentifier", deviceId},  {"dOs", "Linux"},   {"dCpuCount", 8},      {"dMemory", 16000},
                {"dLanguage", "English"},   {"afid", "default"}}
        .dump();
  }
  // Returns the id the server gave, or -1 when the reply is not an object or has no playerId. The
  // ids expected here start at 1, so -1 cannot match one.
  int64_t Register(const ServerProcess& s, const std::string& deviceId = "install-1") {
    const HttpResponse r = Send("POST", s.url() + "/v3/games/players", Registration(deviceId));
    EXPECT_EQ(r.status, 200) << r.body;
    const json j = json::parse(r.body, nullptr, false);
    return j.is_object() ? j.value("playerId", int64_t{-1}) : -1;
  }
};

TEST_F(ServerTest, BadRequestsGetA4xxWithAJsonErrorAndStoreNothing) {
  ServerProcess server;
  const std::string players = server.url() + "/v3/games/players";
  json wrongType = json::parse(Registration());
  wrongType["dCpuCount"] = "eight";
  json missing = json::parse(Registration());
  missing.erase("afid");
  json longName = json::parse(Registration());
  longName["name"] = std::string(33, 'a');
  json control = json::parse(Registration());
  // dump() writes this newline as an escape, so the body is still valid JSON and the refusal has
  // to come from the decoded text.
  control["dModel"] = "a\nb";
  struct Case {
    const char* what;
    std::string method, path, body;
    bool withGame;
    int status;
  };
  // The oversized body starts with 70000 spaces. JSON allows blanks before a value, so its size,
  // above 65536 bytes, is all that is wrong with it. The player id 1%20OR%20true decodes to "1 OR
  // true": it begins with a digit but must still be refused whole, with 400 and not the 404 of an
  // unknown player.
  const Case cases[] = {
      {"not JSON", "POST", "/v3/games/players", "{\"dModel\":", true, 400},
      {"not an object", "POST", "/v3/games/players", "[1,2]", true, 400},
      {"a field missing", "POST", "/v3/games/players", missing.dump(), true, 400},
      {"a field of the wrong type", "POST", "/v3/games/players", wrongType.dump(), true, 400},
      {"a name too long", "POST", "/v3/games/players", longName.dump(), true, 400},
      {"control characters", "POST", "/v3/games/players", control.dump(), true, 400},
      {"no game header", "POST", "/v3/games/players", Registration(), false, 400},
      {"no body", "POST", "/v3/games/players", "", true, 415},
      {"a body over 64 KB", "POST", "/v3/games/players", std::string(70000, ' ') + Registration(), true, 413},
      {"rename of an unknown player", "POST", "/v3/games/players/name", R"({"playerId":99,"name":"Z"})", true, 404},
      {"score of an unknown player", "POST", "/v3/games/leaderboards/b/add", R"({"playerId":99,"score":1})", true, 404},
      {"audience of an unknown player", "GET", "/v4/games/players/audiencewelfare?playerId=99", "", true, 404},
      {"a player id that is not a number", "GET", "/v4/games/players/audiencewelfare?playerId=1%20OR%20true", "", true,
       400},
      {"an unknown scope", "GET", "/v3/games/leaderboards/b/scopes/yearly", "", true, 404},
      {"a limit out of range", "GET", "/v3/games/leaderboards/b/scopes/lifetime?limit=100000", "", true, 400},
      {"an unknown route", "GET", "/v1/admin", "", true, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built here and passed explicitly, even when empty, because Send's default would add the game
    // header that one case must lack.
    std::vector<std::pair<std::string, std::string>> headers;
    if (c.withGame) headers.emplace_back("pn", kGame);
    const HttpResponse r = Send(c.method, server.url() + c.path, c.body, headers);
    EXPECT_EQ(r.status, c.status) << r.body;
    const json j = json::parse(r.body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_TRUE(j.contains("error"));
  }
  // Nothing refused took an id or a row: the first good registration is player 1, alone.
  EXPECT_EQ(Register(server), 1);
  // Stop comes before the log is read, since the line with the player count is about the stop
  // itself.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.Log().find("stopped, 1 players kept"), std::string::npos) << server.Log();
}

TEST_F(ServerTest, AnsweredRegistrationsSurviveAKillAndIdsAreNeverGivenTwice) {
  // Declared ahead of both servers so that the folder outlives the first and is handed to the
  // second.
  TempDir data;
  int port = 0;
  {
    ServerProcess first({}, 0, data.path());
    // Kept so that the second server can be started on the same port.
    port = first.port();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Register(first, "install-" + std::to_string(i)), i);
    // Killing skips the clean stop, so whatever the second server finds must have been stored
    // while the first was still running.
    first.Kill();
  }
  ServerProcess again({}, port, data.path());
  for (int id = 1; id <= 5; ++id) {
    const HttpResponse r =
        Send("GET", again.url() + "/v4/games/players/audiencewelfare?playerId=" + std::to_string(id));
    // An unknown player gets 404 on this route, so 200 shows that the id was kept.
    EXPECT_EQ(r.status, 200) << id;
  }
  // The count goes on from the stored players: 6, not 1 again.
  EXPECT_EQ(Register(again, "install-6"), 6);
  const HttpResponse renamed = Send("POST", again.url() + "/v3/games/players/name", R"({"playerId":5,"name":"Eve"})");
  EXPECT_EQ(renamed.status, 200);
  EXPECT_EQ(json::parse(renamed.body)["name"], "Eve");
}

TEST_F(ServerTest, ItServesTheRulesRemoteConfigAndAttributionItWasStartedWith) {
  TempDir files;
  // Player 2 has an entry of its own with an empty list, which must win over the default's
  // position 8; player 1 has none and gets the default. Remote config values are strings, even
  // where the text is itself JSON, as in ads_config.
  ServerProcess server({"--rules", files.Write("rules.json", R"({"default":{"interstitials":[{"positionId":8}]},
                                                                "players":{"2":{"interstitials":[]}}})"),
                        "--remote-config", files.Write("rc.json", R"({"ads_config":"{\"a\":1}","level":"3"})"),
                        "--attribution",
                        files.Write("af.json", R"({"installs":{"af-1":{"campaign_id":"c1","media_source":"m"}}})")});
  // Registration comes first because the audience route answers 404 for a player it does not know.
  Register(server);
  Register(server);
  const auto get = [&](const std::string& path) { return Send("GET", server.url() + path); };
  EXPECT_EQ(json::parse(get("/v4/games/players/audiencewelfare?playerId=1").body)["interstitials"][0]["positionId"], 8);
  EXPECT_EQ(json::parse(get("/v4/games/players/audiencewelfare?playerId=2").body)["interstitials"].size(), 0u);
  EXPECT_EQ(json::parse(get("/remote-config").body)["level"], "3");
  EXPECT_EQ(json::parse(get("/attribution/conversion?afid=af-1").body)["campaign_id"], "c1");
  // An id the file does not list is 404, while leaving the parameter out altogether is a bad
  // request, 400.
  EXPECT_EQ(get("/attribution/conversion?afid=af-2").status, 404);
  EXPECT_EQ(get("/attribution/conversion").status, 400);
}

TEST_F(ServerTest, APlayerBelowTheTopSeesThePlayersJustAboveAndThemselves) {
  ServerProcess server;
  for (int i = 1; i <= 5; ++i) {
    Register(server, "install-" + std::to_string(i));
    // Player i scores 60 - 10 i: player 1 is first, player 5 last.
    Send("POST", server.url() + "/v3/games/leaderboards/b/update",
         json{{"playerId", i}, {"score", 60 - 10 * i}}.dump());
  }
  // The scores are 50, 40, 30, 20 and 10. limit=2 brings players 1 and 2, aboveCount=1 brings
  // player 4, just above player 5, and then comes player 5. Player 3 is in neither group, so the
  // ranks jump from 2 to 4.
  const json board = json::parse(
      Send("GET", server.url() + "/v3/games/leaderboards/b/scopes/lifetime?limit=2&aboveCount=1&playerId=5").body);
  std::vector<std::pair<int, int>> seen;  // (player, rank)
  for (const auto& item : board["items"]) seen.emplace_back(item["playerId"], item["rank"]);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {4, 4}, {5, 5}}));
}

// status stays -1 if the program could not be started or did not exit normally.
struct Exit {
  int status = -1;
  std::string out, err;
};

// Only for command lines that make the program end by itself: the wait has no time limit, so
// arguments that start a working server would hang the test.
Exit RunServer(std::vector<std::string> args) {
  TempDir dir;
  // Inserted before the argv pointers are taken, as growing the vector afterwards could move the
  // strings they point to.
  args.insert(args.begin(), ServerProcess::Program());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = dir / "out", err = dir / "err";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  Exit e;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return e;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), r(err);
  // Stream buffer iterators copy the whole file, blanks and newlines included. This has to happen
  // before dir goes out of scope at the return.
  e.out.assign(std::istreambuf_iterator<char>(o), {});
  e.err.assign(std::istreambuf_iterator<char>(r), {});
  return e;
}

TEST_F(ServerTest, TheCommandLineSaysWhatIsWrongAndWhere) {
  const Exit help = RunServer({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("POST /v3/games/players"), std::string::npos);
  TempDir files;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // Status 2 stands for a mistake in the options themselves, such as port 70000 or --cert without
  // --key. Status 1 stands for a data file that an option names but that cannot be read or holds
  // the wrong content; those messages give the file and, for bad content, the place inside it,
  // such as /players/x.
  const Case cases[] = {
      {{"--port", "1"}, 2, "--data DIR is required"},
      {{"--data", files.path(), "--port", "70000"}, 2, "--port must be from 0 to 65535"},
      {{"--data", files.path(), "--cert", "c.pem"}, 2, "--cert and --key go together"},
      {{"--data", files.path(), "--fault", "GET /x"}, 2, "--fault GET /x: expected METHOD PATH=STATUS"},
      {{"--data", files.path(), "--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--data", files.path(), "--rules", files.Write("r.json", R"({"players":{"x":{}}})")},
       1,
       "r.json: /players/x: expected a player id"},
      {{"--data", files.path(), "--remote-config", files.Write("c.json", R"({"level":3})")},
       1,
       "c.json: /level: expected a string"},
      {{"--data", files.path(), "--attribution", files / "missing.json"}, 1, "missing.json: cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Exit e = RunServer(c.args);
    EXPECT_EQ(e.status, c.status);
    // Searched for anywhere in stderr, so the temporary folder's path in front of a file name need
    // not be known.
    EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
  }
}

}  // namespace
