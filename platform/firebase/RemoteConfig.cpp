/*
 * Serves configuration texts from three layers: defaults set by the program, fetched values that
 * wait, and activated values that readers see. FetchAsync fills the fetched map from the server,
 * ActivateAsync copies it over the activated one, and GetValue prefers activated to default, so a
 * fetch alone changes nothing for a reader. Both steps save the maps as JSON, which Open checks
 * and loads again. One mutex guards the state and is free whenever a completion runs.
 */
#include "platform/firebase/RemoteConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "platform/ServiceFiles.h"
#include "platform/ServiceServer.h"

namespace platform::firebase {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The unsigned char parameter matters: std::tolower is undefined for most negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Accepts only a text that is a finite number from end to end: "1.5" passes, while "1.5x", " 1.5"
// and "inf" give nothing. from_chars ignores the locale, so the decimal mark is a dot everywhere.
std::optional<double> ParseDouble(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct State {
  std::mutex lock;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, std::string, std::less<>> defaults;
  std::map<std::string, std::string, std::less<>> activated;
  std::map<std::string, std::string, std::less<>> fetched;
  // Wall-clock time of the last successful fetch; nothing before the first.
  std::optional<int64_t> fetchedAtMicros;
  // The fetched values differ from the activated ones.
  bool fetchedPending = false;
  // Empty before Open and after Close, which turns saving off.
  fs::path file;
  // Bad conversions are reported once per key and text.
  std::set<std::pair<std::string, std::string>> reported;
  ServiceFileWriter writer{"Remote config"};
};

State& S() {
  static State state;
  return state;
}

// The service's values, defaults and file are the executable's: it opens them with the data folder.
engine::StateRegistrar reset(engine::StateScope::Host, "RemoteConfig", [] {
  State& s = S();
  // Waits before taking the lock, so readers are not held up meanwhile.
  s.writer.Wait();
  std::lock_guard hold(s.lock);
  s.defaults.clear();
  s.activated.clear();
  s.fetched.clear();
  s.fetchedAtMicros.reset();
  s.fetchedPending = false;
  s.file.clear();
  s.reported.clear();
});

// Must be called with the lock free, since it takes it. The same text failing as the same kind is
// logged once, whichever key it came from.
void ReportBadConversion(const ConfigValue& value, std::string_view kind) {
  State& s = S();
  {
    std::lock_guard hold(s.lock);
    if (!s.reported.emplace(std::string(kind), value.text).second) return;
  }
  engine::Log::WarningF("Remote config: \"{}\" is not {}; reading it as {}", engine::Log::Excerpt(value.text), kind,
                        kind == "a boolean" ? "false" : "0");
}

// One object of key to string value, within the bounds; `where` is its JSON pointer for errors.
bool ReadObject(const json& object, const std::string& where, std::map<std::string, std::string, std::less<>>& out,
                std::string& error) {
  // When a check fails partway, out may already hold earlier entries, so callers must discard it.
  if (!object.is_object()) {
    error = fmt::format("{}: expected an object of key to string value", where.empty() ? "/" : where);
    return false;
  }
  if (object.size() > RemoteConfig::kMaxKeys) {
    error = fmt::format("{}: more than {} keys", where.empty() ? "/" : where, RemoteConfig::kMaxKeys);
    return false;
  }
  for (const auto& [key, value] : object.items()) {
    // The type test has to come before get_ref, which throws on a value that is not a string. Keys
    // and values of exactly the limit pass.
    if (key.size() > RemoteConfig::kMaxKeyBytes || !value.is_string() ||
        value.get_ref<const std::string&>().size() > RemoteConfig::kMaxValueBytes) {
      error = fmt::format("{}/{}: expected a string value of at most {} bytes under a key of at most {}", where,
                          engine::Log::Excerpt(key, 60), RemoteConfig::kMaxValueBytes, RemoteConfig::kMaxKeyBytes);
      return false;
    }
    out.emplace(key, value.get<std::string>());
  }
  return true;
}

// The member `field` of the kept file, when present.
bool ReadValues(const json& doc, const char* field, std::map<std::string, std::string, std::less<>>& out,
                std::string& error) {
  const auto it = doc.find(field);
  // A missing field counts as an empty map, not as an error.
  return it == doc.end() || ReadObject(*it, std::string("/") + field, out, error);
}

// What the file keeps: the activated and fetched values and when they were fetched.
std::string FileText(const State& s) {
  json doc = json::object();
  doc["version"] = 1;
  doc["activated"] = json(s.activated);
  doc["fetched"] = json(s.fetched);
  if (s.fetchedAtMicros) doc["fetched_at_us"] = *s.fetchedAtMicros;
  return doc.dump(2) + "\n";
}

// The caller holds the lock, so the text built here is one consistent snapshot of both maps and
// the fetch time.
void SaveLocked(State& s) {
  if (s.file.empty()) return;
  s.writer.Save(s.file, FileText(s));
}

}  // namespace

int64_t ConfigValue::AsLong() const {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Whole numbers return here exactly; going through a double would lose digits above 2^53.
  if (!text.empty() && ec == std::errc() && ptr == end) return value;
  // Takes what the integer parse refused: "12.7" gives 12 and "1e3" gives 1000, cut toward zero.
  // The bounds lie just inside the int64_t range of about 9.223e18, because casting a double
  // outside it is undefined.
  if (const auto number = ParseDouble(text); number && *number >= -9.2e18 && *number <= 9.2e18)
    return static_cast<int64_t>(*number);
  // An empty text reads as 0 without a warning.
  if (!text.empty()) ReportBadConversion(*this, "a whole number");
  return 0;
}

double ConfigValue::AsDouble() const {
  if (const auto number = ParseDouble(text)) return *number;
  if (!text.empty()) ReportBadConversion(*this, "a number");
  return 0;
}

bool ConfigValue::AsBool() const {
  // The text is compared in lower case, so "Yes" and "TRUE" count as true. The empty text is
  // listed as false below to keep it from being reported.
  static const std::set<std::string, std::less<>> kTrue = {"1", "true", "t", "yes", "y", "on"};
  static const std::set<std::string, std::less<>> kFalse = {"0", "false", "f", "no", "n", "off", ""};
  const std::string lower = Lower(text);
  if (kTrue.contains(lower)) return true;
  if (!kFalse.contains(lower)) ReportBadConversion(*this, "a boolean");
  return false;
}

std::string DefaultText(const ConfigDefault& value) {
  struct Visitor {
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    // fmt writes the shortest digits that read back as the same double, so AsDouble returns a
    // finite default unchanged.
    std::string operator()(double v) const { return fmt::format("{}", v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
  };
  return std::visit(Visitor{}, value);
}

bool ParseRemoteConfigAnswer(std::string_view body, std::map<std::string, std::string>& values, std::string& error) {
  values.clear();
  const json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    error = "the answer is not JSON";
    return false;
  }
  // Reading into a local map first leaves values empty, not half filled, when an entry is refused.
  std::map<std::string, std::string, std::less<>> read;
  if (!ReadObject(doc, "", read, error)) return false;
  values.insert(read.begin(), read.end());
  return true;
}

void RemoteConfig::Open(const fs::path& dataDir) {
  State& s = S();
  // Lets an earlier save finish before the file is read.
  s.writer.Wait();
  const fs::path file = dataDir / kFileName;
  std::string text;
  std::string error;
  const ReadOutcome read = ReadServiceFile(file, kMaxFileBytes, text, error);
  std::map<std::string, std::string, std::less<>> activated;
  std::map<std::string, std::string, std::less<>> fetched;
  std::optional<int64_t> fetchedAt;
  bool usable = read == ReadOutcome::Read;
  if (usable) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
      error = "not a JSON object";
      usable = false;
    } else if (!ReadValues(doc, "activated", activated, error) || !ReadValues(doc, "fetched", fetched, error)) {
      usable = false;
    } else if (const auto at = doc.find("fetched_at_us"); at != doc.end()) {
      // Accepts neither 1.5 nor "1"; a bad time rejects the whole file, even though both maps were
      // read.
      if (at->is_number_integer()) {
        fetchedAt = at->get<int64_t>();
      } else {
        error = "/fetched_at_us: expected a whole number";
        usable = false;
      }
    }
    if (!usable) {
      // The maps may be partly filled when a check fails, so nothing from a rejected file is kept.
      activated.clear();
      fetched.clear();
      fetchedAt.reset();
      SetAside(file, "Remote config", error);
    }
  } else if (read == ReadOutcome::Bad) {
    SetAside(file, "Remote config", error);
  } else if (read == ReadOutcome::Unreadable) {
    engine::Log::WarningF("Remote config: cannot read {} ({}); starting from the defaults", file.string(), error);
  }
  // Reading and checking are done by now, so the lock is held only for the swap and readers get
  // the old state or the new one, not a mix.
  std::lock_guard hold(s.lock);
  s.file = file;
  s.activated = std::move(activated);
  s.fetched = std::move(fetched);
  s.fetchedAtMicros = fetchedAt;
  // Not stored in the file but worked out again, so values fetched in an earlier run can still be
  // activated. With a=1 activated and a=2 fetched it is true. An empty fetched map does not count
  // here, which keeps ActivateAsync from replacing loaded values with nothing.
  s.fetchedPending = s.fetched != s.activated && !s.fetched.empty();
}

void RemoteConfig::Close() {
  State& s = S();
  s.writer.Wait();
  std::lock_guard hold(s.lock);
  // From here SaveLocked does nothing until the next Open. The defaults are not cleared.
  s.file.clear();
  s.activated.clear();
  s.fetched.clear();
  s.fetchedAtMicros.reset();
  s.fetchedPending = false;
}

void RemoteConfig::SetDefaults(const std::map<std::string, ConfigDefault>& defaults) {
  State& s = S();
  std::lock_guard hold(s.lock);
  // Replaces the whole set, so a key absent from the new one loses its default.
  s.defaults.clear();
  for (const auto& [key, value] : defaults) s.defaults.emplace(key, DefaultText(value));
}

void RemoteConfig::FetchAsync(int64_t cacheExpirySeconds, std::function<void(const FetchResult&)> done) {
  State& s = S();
  const int64_t now = engine::Clock::WallMicros();
  {
    std::lock_guard hold(s.lock);
    // With an expiry of 3600, a call 3599 s after the last fetch is answered from the cache, and
    // one at 3600 s goes to the server. An expiry of 0 or less skips the cache, as does a clock
    // set back to before the fetch.
    if (cacheExpirySeconds > 0 && s.fetchedAtMicros && now >= *s.fetchedAtMicros &&
        now - *s.fetchedAtMicros < cacheExpirySeconds * 1'000'000) {
      // This move of done is followed by a return, so the request below still has it otherwise.
      engine::MainThreadDispatcher::Post([done = std::move(done)] {
        FetchResult cached;
        cached.status = FetchResult::Status::Success;
        cached.fromCache = true;
        if (done) done(cached);
      });
      return;
    }
  }
  ServiceGet(kPath, [done = std::move(done)](const ServiceAnswer& answer) {
    FetchResult result;
    std::map<std::string, std::string> values;
    // Returns early so that having no server is logged as information and does not reach the
    // warning below.
    if (answer.noServer) {
      result.error = answer.error;
      engine::Log::Info("Remote config: not fetched, " + answer.error);
      if (done) done(result);
      return;
    }
    if (!answer.ok()) {
      result.error = answer.Describe();
    } else if (std::string error; !ParseRemoteConfigAnswer(answer.body, values, error)) {
      result.error = fmt::format("the server's values are refused: {}", error);
    } else {
      // Only a complete, valid answer gets here. After a failure the earlier values and their time
      // stay, and that time goes on deciding about the cache.
      State& st = S();
      std::lock_guard hold(st.lock);
      st.fetched = std::map<std::string, std::string, std::less<>>(values.begin(), values.end());
      st.fetchedAtMicros = engine::Clock::WallMicros();
      // An answer equal to the activated values leaves nothing to activate.
      st.fetchedPending = st.fetched != st.activated;
      SaveLocked(st);
      result.status = FetchResult::Status::Success;
    }
    if (result.status == FetchResult::Status::Failure)
      engine::Log::WarningF("Remote config: fetch failed: {}", result.error);
    // The lock ended with the branch above, so done may call GetValue or start an activation.
    if (done) done(result);
  });
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> done) {
  // Pending values are looked for when the posted call runs, so an answer that arrives before then
  // is activated too.
  engine::MainThreadDispatcher::Post([done = std::move(done)] {
    State& s = S();
    bool changed = false;
    {
      std::lock_guard hold(s.lock);
      if (s.fetchedPending) {
        // Copied rather than moved, because the saved file keeps both maps.
        s.activated = s.fetched;
        s.fetchedPending = false;
        changed = true;
        SaveLocked(s);
      }
    }
    if (done) done(changed);
  });
}

ConfigValue RemoteConfig::GetValue(std::string_view key) {
  State& s = S();
  std::lock_guard hold(s.lock);
  // The text is copied into the result, so it stays valid after the lock is released and a later
  // activation changes the map.
  if (const auto it = s.activated.find(key); it != s.activated.end()) return {it->second, ValueSource::Remote};
  if (const auto it = s.defaults.find(key); it != s.defaults.end()) return {it->second, ValueSource::Default};
  return {};
}

std::map<std::string, ConfigValue> RemoteConfig::All() {
  State& s = S();
  std::lock_guard hold(s.lock);
  std::map<std::string, ConfigValue> all;
  for (const auto& [key, text] : s.defaults) all[key] = {text, ValueSource::Default};
  // Runs second so that it overwrites: with default a=1 and activated a=2, the result lists a as 2
  // from Remote.
  for (const auto& [key, text] : s.activated) all[key] = {text, ValueSource::Remote};
  return all;
}

}  // namespace platform::firebase
