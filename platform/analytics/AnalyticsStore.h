#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One parameter of an analytics event: a name with a text, integer or double value.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};

// The analytics services whose calls land in the store, by their name in its "service" column.
enum class AnalyticsService { Firebase, AppsFlyer };
const char* ServiceName(AnalyticsService service);  // "firebase", "appsflyer"

// One event or user-property change as the store took it.
struct AnalyticsRecord {
  enum class Kind { Event, UserProperty };
  Kind kind = Kind::Event;
  std::string timeUtc;  // ISO-8601 UTC, by the engine's wall clock, at the call
  AnalyticsService service = AnalyticsService::Firebase;
  std::string name;
  std::vector<AnalyticsParameter> parameters;  // events
  std::optional<std::string> value;            // user properties; nothing clears the property
};

// Where the analytics services' calls land on a machine that has neither service: every event and
// every user-property change is a row of "analytics.sqlite3" in the data folder, written like the
// key-value store's (one transaction per call, in the write-ahead log: it survives a crash or kill of
// the process once the call has returned, and the main thread never flushes to disk):
//
//   events(id, time_utc, service, name)
//   event_params(event_id -> events.id, position, name, type 'string' | 'int' | 'double', value)
//   user_properties(id, time_utc, service, name, value)
//
// A file that is not such a store (damaged, another program's, another layout) is set aside byte for
// byte and a fresh one started. When the file cannot be written (a full disk, a read-only folder),
// rows wait in memory (at most kMaxWaiting, the oldest dropped past that, with a count in the log) and
// every later call tries again. Until Open() (and after Close()) nothing is written, and listeners
// still hear every call.
//
// Bounds on what callers pass (some of it comes from outside, such as attribution data): names are
// cut to kMaxNameBytes, text values to kMaxTextBytes, and an event keeps its first kMaxParameters
// parameters; each cut is logged.
class AnalyticsStore {
 public:
  static constexpr const char* kFileName = "analytics.sqlite3";
  static constexpr size_t kMaxWaiting = 10000;
  static constexpr size_t kMaxNameBytes = 256;
  static constexpr size_t kMaxTextBytes = 4096;
  static constexpr size_t kMaxParameters = 100;

  AnalyticsStore() = delete;

  // Opens (or creates) the store in dataDir; false when no file can be used (rows then wait in
  // memory, and the log says why).
  static bool Open(const std::filesystem::path& dataDir);
  // Tries once more to save what waits, then closes the file.
  static void Close();

  static void LogEvent(AnalyticsService service, std::string_view name,
                       const std::vector<AnalyticsParameter>& parameters);
  static void SetUserProperty(AnalyticsService service, std::string_view name, std::optional<std::string_view> value);

  // The store has a file, and every row so far is in it.
  static bool isSaving();
  static size_t waitingCount();
  static std::filesystem::path filePath();

  // Hears every record as the store takes it, on the caller's thread (the developer overlay, tests).
  using Listener = std::function<void(const AnalyticsRecord&)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int handle);
};

}  // namespace platform
