#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/HttpClient.h"

// The maker's services SDK's REST client: JSON over HTTP(S) to the game-services server.
//
// Every request carries "pn" (the package identifier) and "p" ("1"); a POST or PUT with a body
// also "Content-Type: application/json", and no other request has a Content-Type. The client's
// own bounds are the engine's HTTP client's: connect and total time-outs, a body cap, verified TLS.
// There is no retry; statuses other than 200 go to the caller, who decides.
class RestClient {
 public:
  RestClient() = delete;

  // statusCode: the HTTP status, 0 when no answer arrived; message: the transport's error text
  // then, else empty; data: the body. Called once per request, on the main thread.
  using OnRequestFinished =
      std::function<void(int64_t statusCode, const std::string& message, const std::string& data)>;
  using QueryParams = std::vector<std::pair<std::string, std::string>>;

  // The setting holding the server's base address ("https://games.example.com"); glibc's math
  // header claims the name DOMAIN as a macro, so the constant is read through Domain().
  static constexpr const char* kDomainSetting = "server_url";
  // The base address without a trailing "/", or empty when the setting is not set.
  static std::string Domain();

  static void SendGetRequest(const std::string& path, const QueryParams& queryParams,
                             OnRequestFinished onRequestFinished);
  static void SendPostRequest(const std::string& path, const std::string& sJson, OnRequestFinished onRequestFinished);
  static void SendRequest(const std::string& method, const std::string& path, const QueryParams& queryParams,
                          const std::string& sJson, OnRequestFinished onRequestFinished);

  // The request SendRequest sends: Domain() + path, "?" and the form-encoded parameters only when
  // there is at least one, the two headers, and the body with its Content-Type for a POST or PUT
  // that has one.
  static engine::HttpRequest BuildRequest(const std::string& method, const std::string& path,
                                          const QueryParams& queryParams, const std::string& sJson);
  // "a=1&b=x%20y": names and values percent-encoded as UTF-8 bytes, joined by "&".
  static std::string FormEncode(const QueryParams& params);
};
