// The server's remote-configuration answer as the service reads it, and the "ads_config" document
// inside one: an answer is taken whole within its bounds or refused whole, the values' conversions
// answer for any text, and an "ads_config" text comes out of the service exactly as it went in.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "platform/firebase/RemoteConfig.h"

using platform::firebase::ConfigValue;
using platform::firebase::RemoteConfig;

namespace {

void CheckConversions(const std::string& text) {
  const ConfigValue v{text, platform::firebase::ValueSource::Remote};
  const double d = v.AsDouble();
  if (!std::isfinite(d)) std::abort();
  const int64_t l = v.AsLong();
  // A number reads the same through both getters, a fraction truncated.
  if (d != 0 && std::fabs(d) < 9e15 && l != static_cast<int64_t>(std::trunc(d))) std::abort();
  (void)v.AsBool();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> values;
  std::string error;
  if (platform::firebase::ParseRemoteConfigAnswer(text, values, error)) {
    if (values.size() > RemoteConfig::kMaxKeys) std::abort();
    for (const auto& [key, value] : values) {
      if (key.size() > RemoteConfig::kMaxKeyBytes || value.size() > RemoteConfig::kMaxValueBytes) std::abort();
      CheckConversions(value);
    }
  } else if (!values.empty() || error.empty()) {
    std::abort();
  }
  CheckConversions(text);

  // The same bytes as the "ads_config" value of an answer: kept exactly, beside the other keys.
  if (size <= RemoteConfig::kMaxValueBytes) {
    nlohmann::json answer = {{"kpi_threshold", "5"}};
    answer["ads_config"] = text;
    const std::string body = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string sent = nlohmann::json::parse(body)["ads_config"];
    if (!platform::firebase::ParseRemoteConfigAnswer(body, values, error)) std::abort();
    if (values.size() != 2 || values.at("ads_config") != sent || values.at("kpi_threshold") != "5") std::abort();
  }
  return 0;
}
