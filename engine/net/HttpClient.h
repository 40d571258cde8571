#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent as given, in order. The client adds none of its own: a request without a "Content-Type"
  // header sends none, whatever its method.
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent when not empty.
  std::string body;
};

struct HttpResponse {
  // The HTTP status; 0 when no usable answer arrived (no connection, time-out, TLS failure, an
  // answer over the size cap, an address the client refuses, a request cancelled by shutdown).
  int64_t status = 0;
  // The transport's text when status is 0, else empty.
  std::string error;
  std::string body;
};

// Asynchronous HTTP(S) requests on libcurl's multi interface.
//
// One worker thread owns every transfer handle; it starts with the first request of a run. The
// completion of each request runs exactly once, on the main thread, through the main-thread
// dispatcher, in the frame after the answer (or the failure) came. Nothing here ever waits on the
// network on the caller's thread, so a dead or slow server costs a frame nothing.
//
// Every request is bounded: a connect time-out (setting "http_connect_timeout_ms"), a total
// time-out ("http_timeout_ms"), and a body cap (kMaximumBodyBytes; a longer answer is a failure,
// never an allocation without bound). Only http and https addresses are requested; redirects are
// followed (at most kMaximumRedirects) only within the request's own scheme. TLS certificates and
// host names are always verified, against the system's authorities or, when the setting
// "server_ca_file" names one, that CA file (a private authority for a local or test server); there
// is no switch that turns verification off.
//
// Lifetime: Engine::Shutdown (a run reset) cancels everything in flight, stops the worker and drops
// the completions not yet run, so no request outlives the engine's run. Main thread only, apart
// from what the worker does inside.
class HttpClient {
 public:
  HttpClient() = delete;

  using Completion = std::function<void(HttpResponse)>;

  static void Send(HttpRequest request, Completion done);

  // Requests sent whose completion has not run yet.
  static size_t inFlightCount();

  // Cancels every request (their completions never run) and stops the worker thread; the next Send
  // starts a new one. Engine::Shutdown and Init do this through the run reset.
  static void Stop();

  static constexpr const char* kConnectTimeoutSetting = "http_connect_timeout_ms";
  static constexpr const char* kTimeoutSetting = "http_timeout_ms";
  static constexpr const char* kCaFileSetting = "server_ca_file";
  static constexpr int64_t kDefaultConnectTimeoutMs = 5000;
  static constexpr int64_t kDefaultTimeoutMs = 15000;
  // Time-outs are kept within these, whatever the settings say.
  static constexpr int64_t kMinimumTimeoutMs = 1;
  static constexpr int64_t kMaximumTimeoutMs = 300000;
  static constexpr size_t kMaximumBodyBytes = size_t{1} << 20;
  static constexpr size_t kMaximumUrlBytes = 8192;
  static constexpr long kMaximumRedirects = 5;
  // Requests waiting or running at once; one more fails at once ("too many requests in flight").
  static constexpr size_t kMaximumInFlight = 256;

  // "http" or "https" when `url` starts with that scheme (any case), else empty.
  static std::string_view SchemeOf(std::string_view url);
};

}  // namespace engine
