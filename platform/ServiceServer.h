#pragma once
// The maker's server as the stand-in services reach it: remote-config values and attribution data
// come from the address in the setting "server_url".
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct ServiceAnswer {
  // HTTP status; 0 when no answer came (no server configured, refused, timed out, too large).
  int status = 0;
  std::string body;
  // What went wrong in transport, for the log.
  std::string error;
  // No server is configured: the failure is the normal state of a game without one.
  bool noServer = false;

  bool ok() const { return status >= 200 && status < 300; }
  // "HTTP 500", or the transport's text.
  std::string Describe() const;
};

// GET server_url + pathAndQuery. `done` runs on the main thread, later, whatever happens; with no
// server configured it fails at once (status 0), so a game without one runs on its defaults.
void ServiceGet(std::string_view pathAndQuery, std::function<void(const ServiceAnswer&)> done);

constexpr const char* kServerUrlSetting = "server_url";

}  // namespace platform
