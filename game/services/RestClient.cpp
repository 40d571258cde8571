/*
 * Turns a method, path, parameters and JSON text into an HTTP request for the configured server
 * and reports the outcome through one callback. The GET and POST helpers fill in the unused
 * arguments and go through SendRequest, which builds the request and either sends it or, with no
 * server address, posts a failure. The address is read from the settings on each call, so nothing
 * is kept between requests.
 */
#include "game/services/RestClient.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/settings/Settings.h"

namespace {
// The comma expression makes the setting's declaration run while this constant is initialised,
// without a call from elsewhere.
const bool gDeclared = (engine::Settings::Declare(RestClient::kDomainSetting, engine::Settings::Kind::Text), true);

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

void Escape(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Bytes are taken as unsigned, so c >> 4 stays within 0 to 15 for non-ASCII text too. A space
  // (0x20) becomes "%20", and the byte 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}
}  // namespace

std::string RestClient::Domain() {
  // All trailing slashes go, not just one, so the paths appended to it must begin with "/".
  std::string d = engine::Settings::Get(kDomainSetting, "");
  while (!d.empty() && d.back() == '/') d.pop_back();
  return d;
}

std::string RestClient::FormEncode(const QueryParams& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    // Testing out is enough to find the first pair: each pair adds at least "=", so even an empty
    // name and value leave it non-empty.
    if (!out.empty()) out += '&';
    Escape(out, name);
    out += '=';
    Escape(out, value);
  }
  return out;
}

engine::HttpRequest RestClient::BuildRequest(const std::string& method, const std::string& path,
                                             const QueryParams& queryParams, const std::string& sJson) {
  engine::HttpRequest r;
  r.method = method;
  r.url = Domain() + path;
  if (!queryParams.empty()) r.url += "?" + FormEncode(queryParams);
  // The comparison is case-sensitive: "post" would be sent without its body or Content-Type.
  if ((method == "POST" || method == "PUT") && !sJson.empty()) {
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = sJson;
  }
  r.headers.emplace_back("pn", engine::Application::identifier());
  r.headers.emplace_back("p", "1");
  return r;
}

void RestClient::SendGetRequest(const std::string& path, const QueryParams& queryParams,
                                OnRequestFinished onRequestFinished) {
  SendRequest("GET", path, queryParams, {}, std::move(onRequestFinished));
}

void RestClient::SendPostRequest(const std::string& path, const std::string& sJson,
                                 OnRequestFinished onRequestFinished) {
  SendRequest("POST", path, {}, sJson, std::move(onRequestFinished));
}

void RestClient::SendRequest(const std::string& method, const std::string& path, const QueryParams& queryParams,
                             const std::string& sJson, OnRequestFinished onRequestFinished) {
  engine::HttpRequest request = BuildRequest(method, path, queryParams, sJson);
  engine::Log::InfoF("Request Header {} {}", engine::Log::Excerpt(engine::Application::identifier()), "1");
  // The wrapper owns the caller's callback until the answer comes and accepts an empty one, for
  // callers that do not need the result.
  auto done = [onRequestFinished = std::move(onRequestFinished)](engine::HttpResponse r) {
    if (onRequestFinished) onRequestFinished(r.status, r.error, r.body);
  };
  // Posting the failure instead of calling done here means a caller's callback does not run before
  // SendRequest has returned.
  if (Domain().empty()) {
    // No server configured: fails like an unreachable one, on the main thread in the next frame.
    engine::MainThreadDispatcher::Post([done = std::move(done)]() mutable {
      done({0, "no game-services server address (setting server_url)", {}});
    });
    return;
  }
  engine::HttpClient::Send(std::move(request), std::move(done));
}
