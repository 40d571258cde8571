/*
 * Sends GET requests to the configured server and hands each outcome to the caller's callback as a
 * ServiceAnswer. The address is read on every call, so a changed setting applies from the next
 * request on.
 */
#include "platform/ServiceServer.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/settings/Settings.h"

namespace platform {

namespace {
// The comma expression gives Declare a place to run while this constant is initialised.
const bool declared = (engine::Settings::Declare(kServerUrlSetting, engine::Settings::Kind::Text), true);
}  // namespace

std::string ServiceAnswer::Describe() const {
  if (status != 0) return fmt::format("HTTP {}", status);
  return error.empty() ? std::string("no answer") : error;
}

void ServiceGet(std::string_view pathAndQuery, std::function<void(const ServiceAnswer&)> done) {
  std::string base = engine::Settings::Get(kServerUrlSetting, "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) {
    ServiceAnswer answer;
    answer.error = "no server configured (setting server_url)";
    answer.noServer = true;
    // Posted rather than called, so `done` does not run inside the caller's own ServiceGet call.
    engine::MainThreadDispatcher::Post([done = std::move(done), answer = std::move(answer)] {
      if (done) done(answer);
    });
    return;
  }
  engine::HttpRequest request;
  // Trailing slashes are gone from base by now, so pathAndQuery has to bring its own leading one.
  request.url = base + std::string(pathAndQuery);
  request.headers.emplace_back("Accept", "application/json");
  engine::HttpClient::Send(std::move(request), [done = std::move(done)](engine::HttpResponse response) {
    ServiceAnswer answer;
    answer.status = static_cast<int>(response.status);
    answer.body = std::move(response.body);
    answer.error = std::move(response.error);
    if (done) done(answer);
  });
}

}  // namespace platform
