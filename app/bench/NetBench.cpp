// What the game-services traffic costs a frame: the normal level played by the bot, headless, while
// requests stay in flight to a server that accepts and never answers (Arg 1), or fail at once
// against a port where nothing listens (Arg 2), against no traffic at all (Arg 0). The transfers
// run on the HTTP client's worker; a frame only hands over new requests and runs completions.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>

#include "GameScenario.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "game/debug/AutoPlayer.h"

namespace {

// A loopback socket that listens and never accepts: the kernel completes connections and takes the
// requests, and no answer ever comes, as from a hung server. `listening` false: bound and closed
// again, so connecting is refused.
int LoopbackPort(bool listening, int& fd) {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (listening) {
    listen(fd, 128);
  } else {
    close(fd);
    fd = -1;
  }
  return ntohs(addr.sin_port);
}

constexpr size_t kInFlight = 32;

void BM_FrameWithServerTraffic(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  int fd = -1;
  const std::string url = mode == 0 ? "" : "http://127.0.0.1:" + std::to_string(LoopbackPort(mode == 1, fd)) + "/x";
  bench::StartGame(19, "drumlin-bench-net");
  engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  int64_t sent = 0;
  int64_t completed = 0;
  auto keepTraffic = [&] {
    while (mode != 0 && engine::HttpClient::inFlightCount() < kInFlight) {
      ++sent;
      engine::HttpClient::Send({"POST", url, {{"Content-Type", "application/json"}}, R"({"playerId":1})"},
                               [&](engine::HttpResponse) { ++completed; });
    }
  };
  for (int f = 0; f < 120; ++f) {
    keepTraffic();
    engine::Engine::RunFrames(1);
  }
  bench::MeasureFrames(state, keepTraffic, [] { return true; });
  state.counters["requests_sent"] = static_cast<double>(sent);
  state.counters["completed"] = static_cast<double>(completed);
  bench::StopGame();
  if (fd >= 0) close(fd);
}

BENCHMARK(BM_FrameWithServerTraffic)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
