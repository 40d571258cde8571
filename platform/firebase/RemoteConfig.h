#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform::firebase {

// A default handed to the service: text, a whole number, a number or a boolean. The service keeps
// every value as text, as the real one does, and converts on the way out.
using ConfigDefault = std::variant<std::string, int64_t, double, bool>;

// Where a value came from: no value at all, the defaults, or the last activated fetch.
enum class ValueSource { Static, Default, Remote };

// A value as the service answers it, with the service's own conversions.
struct ConfigValue {
  std::string text;
  ValueSource source = ValueSource::Static;

  // Decimal integer text ("42", "-7"); a decimal number ("5.0", "1e2") truncates toward zero.
  // Anything else (empty, words, out of range) gives 0.
  int64_t AsLong() const;
  // Decimal number text; anything else (empty, words, not finite) gives 0.
  double AsDouble() const;
  // Case-insensitive "1", "true", "t", "yes", "y", "on" are true; everything else is false.
  bool AsBool() const;
  const std::string& AsString() const { return text; }
};

// The text a default is kept as: decimal for numbers (the shortest text that reads back as the same
// double), "true"/"false" for booleans.
std::string DefaultText(const ConfigDefault& value);

// The server's answer to GET /remote-config: one JSON object of key to string value. Refuses
// anything else (not JSON, not an object, a value that is not a string, more than kMaxKeys keys, a
// key or value over its size limit), saying what, and leaves `values` empty then.
bool ParseRemoteConfigAnswer(std::string_view body, std::map<std::string, std::string>& values, std::string& error);

struct FetchResult {
  enum class Status { Success, Failure };
  Status status = Status::Failure;
  // Why a fetch failed, fit for the log.
  std::string error;
  // Served from the values fetched earlier, because they were younger than the cache expiry.
  bool fromCache = false;
};

// Our stand-in for the remote-configuration service: defaults, a fetch from the maker's server
// (setting "server_url" + "/remote-config"), activation, and typed reads. Fetched and activated
// values, and the time of the last fetch, live in "remote_config.json" in the data folder, so the
// last activated values answer from the first read of the next launch.
//
// Reads may come from any thread. Fetches and activations complete on the main thread, through
// the main-thread dispatcher, never inside the call that starts them.
class RemoteConfig {
 public:
  static constexpr const char* kFileName = "remote_config.json";
  static constexpr const char* kPath = "/remote-config";
  // Bounds of what the service keeps, from the server or the file.
  static constexpr size_t kMaxKeys = 1000;
  static constexpr size_t kMaxKeyBytes = 256;
  static constexpr size_t kMaxValueBytes = 256 * 1024;
  static constexpr size_t kMaxFileBytes = 2 * 1024 * 1024;

  RemoteConfig() = delete;

  // Reads what the last launches kept in dataDir. A file that cannot be used is moved aside
  // (never deleted) with a warning, and the service starts empty.
  static void Open(const std::filesystem::path& dataDir);
  // Waits for a save in progress; the service then lives in memory only, empty.
  static void Close();

  static void SetDefaults(const std::map<std::string, ConfigDefault>& defaults);
  // Asks the server unless the values fetched last are younger than cacheExpirySeconds (0: always
  // ask). `done` runs on the main thread whatever the outcome.
  static void FetchAsync(int64_t cacheExpirySeconds, std::function<void(const FetchResult&)> done);
  // Makes the fetched values the ones that reads answer, and keeps them. `done` (optional) runs on
  // the main thread with true when something new was activated.
  static void ActivateAsync(std::function<void(bool)> done = {});

  // The last activated value, else the default, else an empty static value.
  static ConfigValue GetValue(std::string_view key);
  // Every key with an activated value or a default.
  static std::map<std::string, ConfigValue> All();
};

}  // namespace platform::firebase
