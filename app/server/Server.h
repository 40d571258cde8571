#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace server {

// A canned answer for one route, so that clients' tests can meet a failing server:
// "POST /v3/games/players=500" or "GET /remote-config=200:not json"; a 3xx's body is its Location,
// "GET /old=302:http://127.0.0.1:8080/remote-config".
struct Fault {
  std::string method;
  std::string path;
  int status = 500;
  std::string body;
};
// Parses "METHOD PATH=STATUS[:BODY]"; false (with why) when it is not one.
bool ParseFault(const std::string& text, Fault& out, std::string& why);

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port, printed on start
  std::string dataDir;
  std::string rulesFile;
  std::string remoteConfigFile;
  std::string attributionFile;
  std::string certFile;
  std::string keyFile;
  std::vector<Fault> faults;
  int threads = 64;
};

// Serves until SIGTERM or SIGINT; answers the process's exit status. Prints
// "drumlin-server: listening on http://HOST:PORT" on stdout once it accepts connections, and one
// line per request on stderr.
int Serve(const Options& options);

}  // namespace server
