// drumlin-server-load: registrations against a drumlin-server of its own, over many concurrent
// loopback connections, optionally killing the server (SIGKILL) midway and starting it again on the
// same data. It checks that every registration was answered once with an id of its own, and that
// every id answered before the kill is still known after it, and prints the latency.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Starts the server as a child process and lets a pool of worker threads post registrations to it
// until each index has produced an id. Workers draw indices from a shared counter and a retry
// queue. Both of these and the result vectors are guarded by one mutex, while the port and the
// answered count are atomics. Meanwhile the main thread may kill and restart the server, then
// joins the workers, looks the early ids up again and turns the totals into the exit code. The
// result vectors are read without the lock only after that join.
extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: drumlin-server-load [--registrations N] [--connections C] [--kill-after K] [--server PATH]\n"
    "Starts drumlin-server on a free loopback port with a scratch data folder, registers N players\n"
    "(default 10000) over C concurrent keep-alive connections (default 50) and checks every id.\n"
    "--kill-after K kills the server with SIGKILL once K registrations were answered, starts it again\n"
    "on the same port and data, lets the clients retry what failed, and checks that every id answered\n"
    "before the kill is still there. Exit 0 when every check holds, 1 otherwise, 2 for bad arguments.\n";

// A port of 0 or less marks a failed start, which is what main tests after calling Start.
struct Server {
  pid_t pid = -1;
  int port = 0;
};

// Spawns the server and learns its port from the first line it prints. With port 0 the server
// picks a free one, while a restart passes the earlier number to get the same one back.
Server Start(const std::string& program, const std::string& data, int port, const std::string& log) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::vector<std::string> args = {program, "--data", data, "--port", std::to_string(port)};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete before this loop and
  // outlive the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // O_APPEND keeps the first run's log when the server is started again on the same file.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  Server s;
  const int rc = posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copy of the write end, otherwise a child that dies early would never show
  // up as end of file on the pipe.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return {};
  }
  std::string line;
  char c = 0;
  pollfd p{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1) line += c;
  close(fds[0]);
  const size_t colon = line.rfind(':');
  s.port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  return s;
}

// The identifier depends only on the index, so a retry sends the same body again: index 7 is
// "load-7" each time.
std::string Body(long i) {
  return nlohmann::json{{"advertisingId", nullptr},
                        {"name", nullptr},
                        {"dModel", "LoadTool"},
                        {"dName", "load"},
                        {"dIdentifier", "load-" + std::to_string(i)},
                        {"dOs", "Linux"},
                        {"dCpuCount", 1},
                        {"dMemory", 1024},
                        {"dLanguage", "English"},
                        {"afid", "default"}}
      .dump();
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  long total = 10000, connections = 50, killAfter = -1;
  // By default the server binary is looked for beside this tool's own executable, whatever the
  // working directory is.
  std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "drumlin-server").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "drumlin-server-load: %s needs a value\n", a.c_str());
      return 2;
    }
    const char* v = argv[++i];
    if (a == "--registrations")
      total = std::atol(v);
    else if (a == "--connections")
      connections = std::atol(v);
    else if (a == "--kill-after")
      killAfter = std::atol(v);
    else if (a == "--server")
      program = v;
    else {
      std::fprintf(stderr, "drumlin-server-load: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  // A negative killAfter means no kill. It must stay below total so that registrations are still
  // outstanding when the server goes down.
  if (total < 1 || total > 10000000 || connections < 1 || connections > 1000 || killAfter >= total) {
    std::fprintf(stderr,
                 "drumlin-server-load: registrations 1..10^7, connections 1..1000, kill-after below registrations\n");
    return 2;
  }
  char templ[] = "/tmp/drumlin-load-XXXXXX";
  if (!mkdtemp(templ)) return 1;
  const std::string data = std::string(templ) + "/data", log = std::string(templ) + "/server.log";
  std::atomic<int> port{0};
  Server server = Start(program, data, 0, log);
  if (server.port <= 0) {
    std::fprintf(stderr, "drumlin-server-load: %s did not start\n", program.c_str());
    return 1;
  }
  port = server.port;

  std::mutex mutex;
  std::deque<long> retry;
  long next = 0;
  std::vector<int64_t> ids;
  std::vector<double> latencies;
  // Without each connection's first request, which waits for the connection to be set up.
  std::vector<double> warmLatencies;
  std::vector<int64_t> beforeKill;
  bool killed = false;
  long failedAttempts = 0;
  std::atomic<long> answered{0};

  // Hands out failed indices before new ones. False means only that nothing is waiting right now,
  // since a request in flight may still fail and come back.
  auto take = [&](long& index) {
    std::lock_guard lock(mutex);
    if (!retry.empty()) {
      index = retry.front();
      retry.pop_front();
      return true;
    }
    if (next < total) {
      index = next++;
      return true;
    }
    return false;
  };
  // Each worker owns one client and reuses its connection until a request fails or the port
  // changes.
  auto worker = [&] {
    std::unique_ptr<httplib::Client> client;
    int clientPort = 0;
    bool fresh = true;
    bool backOff = false;
    for (long index = 0;;) {
      if (backOff) {
        // The server is down: give it a moment instead of spinning on refused connections.
        backOff = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!take(index)) {
        std::lock_guard lock(mutex);
        // An empty queue is not enough to leave: the worker stays until all registrations are
        // answered, so that someone is there to pick up a late retry.
        if (retry.empty() && answered.load() >= total) return;
        if (retry.empty() && next >= total) {
          // Others are still in flight and may hand back a retry.
        }
      } else {
        if (!client || clientPort != port.load()) {
          clientPort = port.load();
          client = std::make_unique<httplib::Client>("127.0.0.1", clientPort);
          client->set_keep_alive(true);
          client->set_tcp_nodelay(true);
          client->set_connection_timeout(2, 0);
          client->set_read_timeout(10, 0);
          fresh = true;
        }
        const auto t0 = std::chrono::steady_clock::now();
        auto res =
            client->Post("/v3/games/players", {{"pn", "com.drumlin.balloonshooter"}}, Body(index), "application/json");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        int64_t id = -1;
        if (res && res->status == 200) {
          // Parsing without exceptions turns a cut-off body into a discarded value, which is no
          // object. A missing playerId reads as null, so id stays -1 and the attempt counts as
          // failed.
          auto j = nlohmann::json::parse(res->body, nullptr, false);
          if (j.is_object() && j["playerId"].is_number_integer()) id = j["playerId"].get<int64_t>();
        }
        std::lock_guard lock(mutex);
        if (id > 0) {
          ids.push_back(id);
          latencies.push_back(ms);
          if (!fresh) warmLatencies.push_back(ms);
          fresh = false;
          // Recorded under the same lock that sets killed, so beforeKill holds just the ids noted
          // before the signal was sent.
          if (!killed) beforeKill.push_back(id);
          ++answered;
        } else {
          ++failedAttempts;
          retry.push_back(index);
          // Dropping the client forces a new connection for the next attempt, whose latency is
          // then kept out of warmLatencies.
          client.reset();
        }
        // The pause itself happens at the top of the loop, after the lock is released, so other
        // workers are not held up.
        if (id <= 0) backOff = true;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (long i = 0; i < connections; ++i) threads.emplace_back(worker);
  if (killAfter >= 0) {
    while (answered.load() < killAfter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
      std::lock_guard lock(mutex);
      // Flag and signal go together under the lock. Workers may have passed killAfter by now, so
      // beforeKill can hold more than K ids.
      killed = true;
      kill(server.pid, SIGKILL);
    }
    // Waits until the old process is gone before a new one takes over its port and data.
    waitpid(server.pid, nullptr, 0);
    server = Start(program, data, port.load(), log);
    if (server.port != port.load()) {
      std::fprintf(stderr, "drumlin-server-load: the server did not come back on port %d\n", port.load());
      return 1;
    }
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Every id answered before the kill is still known to the server that came back.
  long missing = 0;
  {
    httplib::Client check("127.0.0.1", port.load());
    check.set_keep_alive(true);
    check.set_tcp_nodelay(true);
    // Without a kill, beforeKill holds every id, so this lookup then covers the whole run. A
    // failed request counts as missing too.
    for (int64_t id : beforeKill) {
      auto res = check.Get(("/v4/games/players/audiencewelfare?playerId=" + std::to_string(id)).c_str(),
                           {{"pn", "com.drumlin.balloonshooter"}});
      if (!res || res->status != 200) ++missing;
    }
  }
  kill(server.pid, SIGTERM);
  // The server must have exited before its scratch folder is removed below.
  waitpid(server.pid, nullptr, 0);

  const std::set<int64_t> unique(ids.begin(), ids.end());
  // The size comparison with the set finds duplicates: ids 5, 6, 6 make a set of 2 against 3
  // answers.
  const bool ok = static_cast<long>(ids.size()) == total && unique.size() == ids.size() && missing == 0;
  std::printf(
      "registrations %ld over %ld connections in %.2f s (%.0f/s): answered %zu, unique ids %zu, duplicates %zu, "
      "p50 %.2f ms, p99 %.2f ms, max %.2f ms; on open connections p50 %.2f ms, p99 %.2f ms\n",
      total, connections, seconds, static_cast<double>(ids.size()) / seconds, ids.size(), unique.size(),
      ids.size() - unique.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0),
      Percentile(warmLatencies, 0.5), Percentile(warmLatencies, 0.99));
  if (killAfter >= 0)
    std::printf(
        "SIGKILL after %ld answers: %zu ids answered before the kill, %ld missing after the restart; %ld "
        "attempts failed while the server was down and were retried\n",
        killAfter, beforeKill.size(), missing, failedAttempts);
  std::printf("%s\n", ok ? "load: every check holds" : "load: FAILED");
  // With an error code, a failed cleanup neither throws nor changes the result.
  std::error_code ec;
  std::filesystem::remove_all(templ, ec);
  return ok ? 0 : 1;
}
