#include "platform/ServiceServer.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/settings/Settings.h"

namespace platform {

namespace {
const bool declared = (engine::Settings::Declare(kServerUrlSetting, engine::Settings::Kind::Text), true);
}  // namespace

std::string ServiceAnswer::Describe() const {
  if (status != 0) return fmt::format("HTTP {}", status);
  return error.empty() ? std::string("no answer") : error;
}

void ServiceGet(std::string_view pathAndQuery, std::function<void(const ServiceAnswer&)> done) {
  const std::string base = engine::Settings::Get(kServerUrlSetting, "");
  ServiceAnswer answer;
  answer.error = base.empty() ? "no server configured (setting server_url)" : "this build has no HTTP client";
  (void)pathAndQuery;
  engine::MainThreadDispatcher::Post([done = std::move(done), answer = std::move(answer)] {
    if (done) done(answer);
  });
}

}  // namespace platform
