/*
 * Hands attribution data to one listener and keeps a small mutex-guarded state behind it. Open
 * loads the install id, initSDK records the listener, and startSDK, which does nothing before
 * initSDK, passes on the configured deep link and then asks the server for conversion data. Posted
 * calls and server answers look the listener up again when they run, so one removed or reset
 * meanwhile is not called. Events and user properties bypass this state and go to the analytics
 * store.
 */
#include "platform/attribution/AppsFlyer.h"

#include <fmt/format.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/settings/Settings.h"
#include "platform/InstallId.h"
#include "platform/ServiceServer.h"
#include "platform/analytics/AnalyticsStore.h"

namespace platform::attribution {

using engine::Log;
using nlohmann::json;

namespace {

constexpr size_t kIdBytes = 16;
// The comma expression runs Declare during static initialization and then yields true; the bool
// only gives that call a place to run.
const bool gDeclared = (engine::Settings::Declare(AppsFlyer::kDeepLinkSetting, engine::Settings::Kind::Text), true);

// One mutex guards all the fields. It is not recursive, so a method must let go of it before
// calling another that locks, such as AFLog or Listener.
struct State {
  std::mutex lock;
  std::string afid;
  bool debug = false;
  bool initialized = false;
  bool started = false;
  IAppsFlyerConversionData* listener = nullptr;
  bool hasUninstallToken = false;
};

State& S() {
  static State state;
  return state;
}

// The install id is the executable's (opened with the data folder); the SDK's start is a run's.
engine::StateRegistrar hostReset(engine::StateScope::Host, "AppsFlyer install id", [] {
  std::lock_guard hold(S().lock);
  S().afid.clear();
});
// Dropping the listener here means an answer still on its way finds none. The afid is left to the
// host reset and Close.
engine::StateRegistrar runReset(engine::StateScope::Run, "AppsFlyer", [] {
  std::lock_guard hold(S().lock);
  S().debug = false;
  S().initialized = false;
  S().started = false;
  S().listener = nullptr;
  S().hasUninstallToken = false;
});

// Copies the pointer out so that the caller invokes the listener with the mutex free; a listener
// that called isStarted from its callback would otherwise deadlock.
IAppsFlyerConversionData* Listener() {
  std::lock_guard hold(S().lock);
  return S().listener;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns '+' into a space and '%' with two hex digits into one byte: "a%20b+c" gives "a b c", the
// first space being 2 * 16 + 0 = 32. A '%' without two hex digits after it stays, so "50%" is
// unchanged.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Lands on the second digit; the loop's own increment then moves past it.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

void AppsFlyer::Open(const std::filesystem::path& dataDir) {
  const std::string id = KeptInstallId(dataDir / kIdFileName, kIdBytes, "AppsFlyer");
  std::lock_guard hold(S().lock);
  S().afid = id;
}

void AppsFlyer::Close() {
  std::lock_guard hold(S().lock);
  S().afid.clear();
}

void AppsFlyer::setIsDebug(bool isDebug) {
  std::lock_guard hold(S().lock);
  S().debug = isDebug;
}

void AppsFlyer::initSDK(std::string_view devKey, std::string_view appId, IAppsFlyerConversionData* listener) {
  {
    // The inner scope frees the lock before AFLog takes it. A second call replaces the listener
    // but leaves started set, so startSDK does not ask again in that run.
    std::lock_guard hold(S().lock);
    S().initialized = true;
    S().listener = listener;
  }
  // The developer key is a secret: only whether there is one reaches the log.
  AFLog("initSDK", fmt::format("app id {}, {}", Log::Excerpt(appId, 80),
                               devKey.empty() ? "no developer key" : "developer key set"));
}

void AppsFlyer::startSDK() {
  std::string afid;
  {
    std::lock_guard hold(S().lock);
    // Testing and setting started under one lock lets only one of two racing calls go on.
    if (!S().initialized || S().started) return;
    S().started = true;
    // The run already counts as started here, even though nothing is requested without a listener.
    if (!S().listener) return;
    afid = S().afid;
  }
  // Comes before the id check, so the link is delivered even to an install without an id.
  if (const std::string link = engine::Settings::Get(kDeepLinkSetting, ""); !link.empty()) OpenedWithLink(link);
  if (afid.empty()) {
    engine::MainThreadDispatcher::Post([] {
      if (auto* listener = Listener()) listener->onConversionDataFail("this install has no AppsFlyer id");
    });
    return;
  }
  ServiceGet(kConversionPath + afid, [](const ServiceAnswer& answer) {
    IAppsFlyerConversionData* listener = Listener();
    if (!listener) return;
    // 404 is tested before ok() to get a text of its own.
    if (answer.status == 404) {
      listener->onConversionDataFail("no conversion data for this install (HTTP 404)");
    } else if (!answer.ok()) {
      // The size limit applies to successful answers only, and the limit itself passes: 65536
      // bytes are accepted, 65537 refused.
      listener->onConversionDataFail(answer.Describe());
    } else if (answer.body.size() > kMaxDataBytes) {
      listener->onConversionDataFail(
          fmt::format("conversion data of {} bytes, more than the {} allowed", answer.body.size(), kMaxDataBytes));
    } else {
      listener->onConversionDataSuccess(answer.body);
    }
  });
}

void AppsFlyer::RemoveListener(IAppsFlyerConversionData* listener) {
  std::lock_guard hold(S().lock);
  // A late call from a listener that was already replaced leaves its successor in place.
  if (S().listener == listener) S().listener = nullptr;
}

bool AppsFlyer::isStarted() {
  std::lock_guard hold(S().lock);
  return S().started;
}

void AppsFlyer::sendEvent(std::string_view eventName, const std::map<std::string, std::string>& eventValues) {
  std::vector<AnalyticsParameter> parameters;
  parameters.reserve(eventValues.size());
  for (const auto& [key, value] : eventValues) parameters.push_back({key, value});
  AnalyticsStore::LogEvent(AnalyticsService::AppsFlyer, eventName, parameters);
}

void AppsFlyer::setCustomerUserId(std::string_view id) {
  AnalyticsStore::SetUserProperty(AnalyticsService::AppsFlyer, "customer_user_id", id);
}

void AppsFlyer::updateServerUninstallToken(std::string_view token) {
  // The messaging token lets anyone push to this install: it stays inside the SDK.
  std::lock_guard hold(S().lock);
  S().hasUninstallToken = !token.empty();
}

bool AppsFlyer::hasUninstallToken() {
  std::lock_guard hold(S().lock);
  return S().hasUninstallToken;
}

std::string AppsFlyer::getAppsFlyerId() {
  std::lock_guard hold(S().lock);
  return S().afid;
}

void AppsFlyer::AFLog(std::string_view methodName, std::string_view text) {
  {
    std::lock_guard hold(S().lock);
    if (!S().debug) return;
  }
  Log::InfoF("AppsFlyer_Unity_v: {}: {}", methodName, Log::Excerpt(text, 400));
}

// Builds a flat JSON object of strings from the query. "?a=1&b&a=2" gives a as "2" and b as "": a
// repeated key keeps its last value, and a key without '=' gets an empty text. A link without '?'
// still reaches the listener, as an empty object.
void AppsFlyer::OpenedWithLink(std::string_view url) {
  json data = json::object();
  const size_t query = url.find('?');
  if (query != std::string_view::npos) {
    std::string_view rest = url.substr(query + 1);
    // The fragment is cut off before the pairs are split, or it would end up in the last value.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    while (!rest.empty() && data.size() < kMaxEntries) {
      const size_t amp = rest.find('&');
      const std::string_view pair = rest.substr(0, amp);
      rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
      if (pair.empty()) continue;
      const size_t eq = pair.find('=');
      // Splitting comes before decoding, so an escaped '&' or '=' (%26, %3D) stays inside its key
      // or value.
      const std::string key = PercentDecode(pair.substr(0, eq));
      if (key.empty()) continue;
      data[key] = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    }
  }
  // Decoded bytes need not be valid UTF-8, and dump throws on such text by default; the replace
  // handler writes U+FFFD instead.
  std::string text = data.dump(-1, ' ', false, json::error_handler_t::replace);
  engine::MainThreadDispatcher::Post([text = std::move(text)] {
    if (auto* listener = Listener()) listener->onAppOpenAttribution(text);
  });
}

// Writes error only on failure, so a caller that tests it afterwards must pass it in empty.
std::map<std::string, std::string> AppsFlyer::CallbackStringToDictionary(std::string_view text, std::string& error) {
  std::map<std::string, std::string> out;
  if (text.size() > kMaxDataBytes) {
    error = fmt::format("{} bytes, more than the {} allowed", text.size(), kMaxDataBytes);
    return out;
  }
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "expected a JSON object";
    return out;
  }
  // Null entries count toward this limit although they are left out below.
  if (doc.size() > kMaxEntries) {
    error = fmt::format("{} entries, more than the {} allowed", doc.size(), kMaxEntries);
    return out;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_null()) continue;
    // A string is taken without its JSON quotes; dump turns 5 into "5", true into "true" and a
    // nested object into its compact JSON text.
    out.emplace(
        key, value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  return out;
}

}  // namespace platform::attribution
