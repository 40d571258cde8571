#pragma once
// A real drumlin-server for a test: started on a free loopback port with the files the test gives,
// stopped (SIGTERM, then waited for) when the object goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace testing_support {

class LocalServer {
 public:
  // `args`: the server's options besides --data and --port ("--remote-config", FILE, ...).
  LocalServer(const std::filesystem::path& dataDir, std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      close(out[0]);
      std::vector<std::string> all = {DRUMLIN_SERVER_PATH, "--data", dataDir.string(), "--port", "0"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    // The server prints its address once it listens; a server that cannot start prints nothing.
    std::string line;
    const std::string marker = "listening on ";
    for (int waited = 0; waited < 200 && _url.empty(); ++waited) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      while (read(out[0], &c, 1) == 1) {
        if (c == '\n') break;
        line += c;
      }
      if (const auto at = line.find(marker); at != std::string::npos) _url = line.substr(at + marker.size());
      line.clear();
    }
    close(out[0]);
  }
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  bool ok() const { return !_url.empty(); }
  const std::string& url() const { return _url; }

  // The game's client lets go of its kept-alive connections first, which the server would otherwise
  // wait out before it stops.
  void Stop() {
    if (_pid <= 0) return;
    engine::HttpClient::Stop();
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  pid_t _pid = -1;
  std::string _url;
};

// Runs frames until `done` holds, giving outside threads (the HTTP worker) a moment between frames;
// false when it never did. A bound on waiting, not a measurement: nothing is asserted on time.
template <class Predicate>
bool FramesUntil(Predicate done, int maxFrames = 2000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine::Engine::RunFrames(1);
    usleep(2000);
  }
  return done();
}

}  // namespace testing_support
