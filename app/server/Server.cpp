#include "app/server/Server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/server/Requests.h"
#include "app/server/ServerFiles.h"
#include "app/server/Storage.h"

namespace server {
namespace {

using nlohmann::json;

// What every handler shares; the data files are read-only once loaded.
struct Context {
  std::unique_ptr<Storage> storage;
  json rules = json::object();
  json remoteConfig = json::object();
  json attribution = json::object();
  std::vector<Fault> faults;
};

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, const BadRequest& bad) { Answer(res, bad.status, {{"error", bad.error}}); }

// The game's "pn" header, checked; empty (with the answer set) when missing or malformed.
std::string GameOf(const httplib::Request& req, httplib::Response& res) {
  const std::string pn = req.get_header_value("pn");
  if (!IsPackageIdentifier(pn)) {
    Refuse(res, {400, "missing or malformed \"pn\" header (the game's package identifier)"});
    return {};
  }
  return pn;
}

bool IsJsonPost(const httplib::Request& req, httplib::Response& res) {
  const std::string type = req.get_header_value("Content-Type");
  if (type.rfind("application/json", 0) != 0) {
    Refuse(res, {415, "expected a JSON body (Content-Type: application/json)"});
    return false;
  }
  return true;
}

// Period keys: "lifetime", the UTC month "2026-12", and the week since the Monday 1970-01-05
// ("w2921") for the periodical boards.
constexpr int64_t kWeekSeconds = 7 * 24 * 3600;
constexpr int64_t kFirstMonday = 4 * 24 * 3600;
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::string MonthKey(int64_t now) {
  const time_t t = static_cast<time_t>(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m", &tm);
  return buf;
}
std::string WeekKey(int64_t now) { return "w" + std::to_string((now - kFirstMonday) / kWeekSeconds); }
std::vector<std::string> AllPeriods() {
  const int64_t now = Now();
  return {"lifetime", MonthKey(now), WeekKey(now)};
}
std::string PeriodOf(const std::string& scope) {
  const int64_t now = Now();
  return scope == "lifetime" ? "lifetime" : scope == "monthly" ? MonthKey(now) : WeekKey(now);
}

// Optional query integer; false (answer set) when present and bad.
bool QueryInteger(const httplib::Request& req, httplib::Response& res, const char* name, int64_t min, int64_t max,
                  std::optional<int64_t>& out) {
  if (!req.has_param(name)) return true;
  auto v = ParseQueryInteger(name, req.get_param_value(name), min, max);
  if (auto* bad = std::get_if<BadRequest>(&v)) {
    Refuse(res, *bad);
    return false;
  }
  out = std::get<int64_t>(v);
  return true;
}

json ItemOf(const ScoreEntry& e, int64_t rank) {
  json metadata = json::parse(e.metadata, nullptr, false);
  if (!metadata.is_object()) metadata = json::object();
  return {{"playerId", e.playerId}, {"name", e.name},
          {"avatarUrl", ""},        {"clazz", e.clazz ? json(*e.clazz) : json(nullptr)},
          {"score", e.score},       {"rank", rank},
          {"countryCode", ""},      {"metadata", metadata}};
}

void FetchBoard(Context& c, const httplib::Request& req, httplib::Response& res, const std::string& kind) {
  const std::string game = GameOf(req, res);
  if (game.empty()) return;
  const std::string board = req.matches[1];
  const std::string scope = req.matches[2];
  if (!IsBoardId(board)) return Refuse(res, {400, "malformed leaderboard id"});
  if (scope != "lifetime" && scope != "periodically" && scope != "monthly")
    return Refuse(res, {404, "unknown scope (lifetime, periodically or monthly)"});
  std::optional<int64_t> limit, above, playerId, clazz;
  if (!QueryInteger(req, res, "limit", 1, 100, limit) || !QueryInteger(req, res, "aboveCount", 0, 100, above) ||
      !QueryInteger(req, res, "playerId", -1, INT64_MAX, playerId) ||
      !QueryInteger(req, res, "class", INT32_MIN, INT32_MAX, clazz))
    return;
  if (req.has_param("country") && req.get_param_value("country").size() > 8)
    return Refuse(res, {400, "query parameter \"country\" is longer than 8 bytes"});
  const std::vector<ScoreEntry> all = c.storage->Scores(game, board, PeriodOf(scope), clazz);
  json items = json::array();
  const int64_t me = playerId.value_or(-1);
  if (kind == "friends") {
    // No friends are kept here: the board of a player's friends is the player alone.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].playerId == me) items.push_back(ItemOf(all[i], 1));
  } else if (kind == "country") {
    // Players carry no country on this server, so a country board lists nobody.
  } else {
    const size_t top = static_cast<size_t>(limit.value_or(10));
    size_t mine = all.size();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].playerId == me) mine = i;
    for (size_t i = 0; i < all.size() && i < top; ++i) items.push_back(ItemOf(all[i], static_cast<int64_t>(i) + 1));
    // A player below the top also sees the players just above and their own entry.
    if (mine < all.size() && mine >= top) {
      const size_t from = std::max(top, mine - std::min<size_t>(mine, static_cast<size_t>(above.value_or(0))));
      for (size_t i = from; i <= mine; ++i) items.push_back(ItemOf(all[i], static_cast<int64_t>(i) + 1));
    }
  }
  Answer(res, 200, {{"status", "ongoing"}, {"items", items}});
}

void WriteBoard(Context& c, const httplib::Request& req, httplib::Response& res, bool replace) {
  const std::string game = GameOf(req, res);
  if (game.empty() || !IsJsonPost(req, res)) return;
  const std::string board = req.matches[1];
  if (!IsBoardId(board)) return Refuse(res, {400, "malformed leaderboard id"});
  auto w = ParseScoreWrite(req.body);
  if (auto* bad = std::get_if<BadRequest>(&w)) return Refuse(res, *bad);
  const auto& write = std::get<ScoreWrite>(w);
  if (!c.storage->FindPlayer(game, write.playerId)) return Refuse(res, {404, "unknown player"});
  c.storage->WriteScore(game, board, AllPeriods(), write.playerId, write.clazz, write.score, replace, write.metadata);
  Answer(res, 200, json::object());
}

void AddRoutes(httplib::Server& svr, Context& c) {
  svr.Post("/v3/games/players", [&c](const httplib::Request& req, httplib::Response& res) {
    const std::string game = GameOf(req, res);
    if (game.empty() || !IsJsonPost(req, res)) return;
    auto p = ParseRegistration(req.body, game);
    if (auto* bad = std::get_if<BadRequest>(&p)) return Refuse(res, *bad);
    const Player player = c.storage->RegisterPlayer(std::get<NewPlayer>(p));
    Answer(res, 200, {{"playerId", player.id}, {"deviceId", player.deviceId}, {"name", player.name}});
  });
  svr.Post("/v3/games/players/name", [&c](const httplib::Request& req, httplib::Response& res) {
    const std::string game = GameOf(req, res);
    if (game.empty() || !IsJsonPost(req, res)) return;
    auto r = ParseRename(req.body);
    if (auto* bad = std::get_if<BadRequest>(&r)) return Refuse(res, *bad);
    const auto& rename = std::get<Rename>(r);
    if (!c.storage->RenamePlayer(game, rename.playerId, rename.name)) return Refuse(res, {404, "unknown player"});
    Answer(res, 200, {{"playerId", rename.playerId}, {"name", rename.name}});
  });
  svr.Get("/v3/games/leaderboards/([^/]+)/scopes/periodically/info",
          [](const httplib::Request& req, httplib::Response& res) {
            if (GameOf(req, res).empty()) return;
            if (!IsBoardId(req.matches[1].str())) return Refuse(res, {400, "malformed leaderboard id"});
            const int64_t now = Now();
            const int64_t remain = kWeekSeconds - (now - kFirstMonday) % kWeekSeconds;
            Answer(res, 200, {{"remainSeconds", remain}});
          });
  svr.Get("/v3/games/leaderboards/([^/]+)/scopes/([^/]+)",
          [&c](const httplib::Request& req, httplib::Response& res) { FetchBoard(c, req, res, "basic"); });
  svr.Get("/v3/games/leaderboards/([^/]+)/scopes/([^/]+)/friends",
          [&c](const httplib::Request& req, httplib::Response& res) { FetchBoard(c, req, res, "friends"); });
  svr.Get("/v3/games/leaderboards/([^/]+)/scopes/([^/]+)/country",
          [&c](const httplib::Request& req, httplib::Response& res) { FetchBoard(c, req, res, "country"); });
  svr.Post("/v3/games/leaderboards/([^/]+)/add",
           [&c](const httplib::Request& req, httplib::Response& res) { WriteBoard(c, req, res, false); });
  svr.Post("/v3/games/leaderboards/([^/]+)/update",
           [&c](const httplib::Request& req, httplib::Response& res) { WriteBoard(c, req, res, true); });
  svr.Get("/v4/games/players/audiencewelfare", [&c](const httplib::Request& req, httplib::Response& res) {
    const std::string game = GameOf(req, res);
    if (game.empty()) return;
    if (!req.has_param("playerId")) return Refuse(res, {400, "missing query parameter \"playerId\""});
    auto id = ParseQueryInteger("playerId", req.get_param_value("playerId"), 1, INT64_MAX);
    if (auto* bad = std::get_if<BadRequest>(&id)) return Refuse(res, *bad);
    const int64_t playerId = std::get<int64_t>(id);
    if (!c.storage->FindPlayer(game, playerId)) return Refuse(res, {404, "unknown player"});
    const json& players = c.rules.contains("players") ? c.rules["players"] : json::object();
    const std::string key = std::to_string(playerId);
    if (auto it = players.find(key); it != players.end()) return Answer(res, 200, *it);
    Answer(res, 200, c.rules.value("default", json{{"interstitials", json::array()}}));
  });
  svr.Get("/remote-config",
          [&c](const httplib::Request&, httplib::Response& res) { Answer(res, 200, c.remoteConfig); });
  svr.Get("/attribution/conversion", [&c](const httplib::Request& req, httplib::Response& res) {
    const std::string afid = req.get_param_value("afid");
    if (afid.empty() || afid.size() > kMaximumTextBytes) return Refuse(res, {400, "missing or overlong \"afid\""});
    const json& installs = c.attribution.contains("installs") ? c.attribution["installs"] : json::object();
    if (auto it = installs.find(afid); it != installs.end()) return Answer(res, 200, *it);
    if (auto it = c.attribution.find("default"); it != c.attribution.end() && it->is_object())
      return Answer(res, 200, *it);
    Refuse(res, {404, "no conversion data for this install"});
  });
}

// Printable text for a log line.
std::string Escaped(const std::string& s, size_t maximum = 200) {
  std::string out;
  for (size_t i = 0; i < s.size() && i < maximum; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > maximum) out += "...";
  return out;
}

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

bool ParseFault(const std::string& text, Fault& out, std::string& why) {
  const size_t space = text.find(' ');
  const size_t eq = text.find('=');
  if (space == std::string::npos || eq == std::string::npos || eq < space) {
    why = "expected METHOD PATH=STATUS[:BODY]";
    return false;
  }
  out.method = text.substr(0, space);
  out.path = text.substr(space + 1, eq - space - 1);
  const std::string rest = text.substr(eq + 1);
  const size_t colon = rest.find(':');
  const std::string status = rest.substr(0, colon);
  auto v = ParseQueryInteger("status", status, 100, 599);
  if (std::holds_alternative<BadRequest>(v) || out.path.empty() || out.path[0] != '/') {
    why = "expected METHOD PATH=STATUS[:BODY] with a status from 100 to 599 and a path starting with /";
    return false;
  }
  out.status = static_cast<int>(std::get<int64_t>(v));
  out.body = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  // "@FILE": the body is that file's content (an answer too long for a command line).
  if (out.body.size() > 1 && out.body[0] == '@') {
    std::ifstream in(out.body.substr(1), std::ios::binary);
    if (!in) {
      why = out.body.substr(1) + ": cannot read the file";
      return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    out.body = content.str();
  }
  return true;
}

constexpr int kListenBacklog = 512;

int Serve(const Options& o) {
  // SIGTERM and SIGINT are taken by a thread of their own, which stops the server. They are blocked
  // before any other thread starts (the storage's checkpointer, the workers), so every thread
  // inherits the mask and no handler runs inside a request.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  Context c;
  try {
    std::filesystem::create_directories(o.dataDir);
    c.storage = OpenSqliteStorage((std::filesystem::path(o.dataDir) / "server.sqlite3").string());
    if (!o.rulesFile.empty()) c.rules = LoadRules(o.rulesFile);
    if (!o.remoteConfigFile.empty()) c.remoteConfig = LoadRemoteConfig(o.remoteConfigFile);
    if (!o.attributionFile.empty()) c.attribution = LoadAttribution(o.attributionFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "drumlin-server: %s\n", e.what());
    return 1;
  }
  c.faults = o.faults;

  std::unique_ptr<httplib::Server> svr;
  const bool tls = !o.certFile.empty();
  if (tls) {
    svr = std::make_unique<httplib::SSLServer>(o.certFile.c_str(), o.keyFile.c_str());
    if (!svr->is_valid()) {
      std::fprintf(stderr, "drumlin-server: %s, %s: cannot use the certificate and key\n", o.certFile.c_str(),
                   o.keyFile.c_str());
      return 1;
    }
  } else {
    svr = std::make_unique<httplib::Server>();
  }
  const int threads = o.threads;
  svr->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  svr->set_payload_max_length(kMaximumBodyBytes);
  svr->set_read_timeout(5, 0);
  // An idle connection is let go after a second, so that a stop (which waits for the open
  // connections' workers) is quick; a busy one serves many requests.
  svr->set_keep_alive_timeout(1);
  svr->set_keep_alive_max_count(1000);
  // Answers go out as written: with Nagle's algorithm a header and body written apart wait for the
  // client's delayed acknowledgement (40 ms a request).
  svr->set_tcp_nodelay(true);
  svr->set_write_timeout(5, 0);
  svr->set_pre_routing_handler([&c](const httplib::Request& req, httplib::Response& res) {
    for (const auto& f : c.faults) {
      if (f.method != req.method || f.path != req.path) continue;
      res.status = f.status;
      // A redirect's BODY is where it sends the client.
      if (f.status >= 300 && f.status < 400)
        res.set_header("Location", f.body);
      else
        res.set_content(f.body, "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  svr->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* reason = res.status == 404   ? "no such route"
                         : res.status == 413 ? "body larger than 65536 bytes"
                         : res.status == 405 ? "method not allowed"
                                             : "request refused";
    Answer(res, res.status, {{"error", reason}});
  });
  svr->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "internal error";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "drumlin-server: %s\n", Escaped(what).c_str());
    Answer(res, 500, {{"error", "internal error"}});
  });
  // The request's line is written before its answer (the library's logger runs only after the answer
  // is sent): whoever has the answer finds the line already in the log. Every answer, routed or not,
  // passes here once its status and body are final.
  static std::mutex logMutex;
  svr->set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s %s %s %s %d in=%zuB out=%zuB ct=%s\n", UtcNow().c_str(), req.remote_addr.c_str(),
                 Escaped(req.method, 16).c_str(), Escaped(req.target).c_str(), res.status, req.body.size(),
                 res.body.size(), type.empty() ? "-" : Escaped(type, 64).c_str());
  });
  AddRoutes(*svr, c);

  // The library listens with a backlog of 5, which drops the connections of a burst of clients
  // until their connect retry a second later; the listening socket is kept to raise it.
  int listening = -1;
  svr->set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  const int port = o.port == 0 ? svr->bind_to_any_port(o.host) : (svr->bind_to_port(o.host, o.port) ? o.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "drumlin-server: cannot listen on %s:%d\n", o.host.c_str(), o.port);
    return 1;
  }
  if (listening >= 0) ::listen(listening, kListenBacklog);

  // A stop signal may come before the accept loop runs, when stop() would find nothing to stop: the
  // stopper asks again until the loop has ended.
  std::atomic<bool> listenEnded{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    while (!listenEnded.load()) {
      svr->stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  std::printf("drumlin-server: listening on %s://%s:%d\n", tls ? "https" : "http", o.host.c_str(), port);
  std::fflush(stdout);
  svr->listen_after_bind();
  listenEnded = true;
  // The loop ended on its own (no signal came): wake the stopper so that it can end too.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  std::fprintf(stderr, "drumlin-server: stopped, %lld players kept\n",
               static_cast<long long>(c.storage->PlayerCount()));
  return 0;
}

}  // namespace server
