#pragma once
// A real drumlin-server for the stand-in services' tests: the shared server process, whose stop
// first makes the game's client let go of its kept-alive connections, which the server would
// otherwise wait out.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "support/ServerProcess.h"

namespace testing_support {

class LocalServer {
 public:
  // `args`: the server's options besides --data and --port ("--remote-config", FILE, ...).
  LocalServer(const std::filesystem::path& dataDir, std::vector<std::string> args)
      : _server(std::move(args), 0, dataDir.string()) {}
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  bool ok() const { return !_server.url().empty(); }
  const std::string& url() const { return _server.url(); }

  void Stop() {
    if (_stopped) return;
    _stopped = true;
    engine::HttpClient::Stop();
    _server.Stop();
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  ServerProcess _server;
  bool _stopped = false;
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
