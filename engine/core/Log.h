#pragma once
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The engine's logger. Every line goes to the installed sinks; the global switch silences all of them
// (release builds turn it off). Never pass secrets to it.
//
// Logging never throws (it is called from destructors and error paths): a line that cannot be
// formatted or written is dropped. A line longer than kMaximumLineBytes is cut there, saying how long
// it was, so that a value from outside can never fill the log through one line.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static constexpr size_t kMaximumLineBytes = 4096;

  static void Info(std::string_view text) noexcept { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) noexcept { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) noexcept { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text) noexcept;

  template <class... Args>
  static void InfoF(fmt::format_string<Args...> pattern, Args&&... args) noexcept {
    WriteF(LogLevel::Info, pattern, std::forward<Args>(args)...);
  }
  template <class... Args>
  static void WarningF(fmt::format_string<Args...> pattern, Args&&... args) noexcept {
    WriteF(LogLevel::Warning, pattern, std::forward<Args>(args)...);
  }
  template <class... Args>
  static void ErrorF(fmt::format_string<Args...> pattern, Args&&... args) noexcept {
    WriteF(LogLevel::Error, pattern, std::forward<Args>(args)...);
  }

  // An address fit for a log line: scheme, host, port and path; the user and password before the
  // host, the query and the fragment (where tokens travel) are left out, and "..." says so (a store
  // page "market://details?id=..." keeps its query, the package identifier). Text
  // that cannot be printed is escaped, and a long address is cut.
  static std::string Address(std::string_view url);
  // Text from outside (a setting's value, a stored string) fit for a log line: unprintable bytes
  // escaped, and cut after `maximum` bytes with the full length said.
  static std::string Excerpt(std::string_view text, size_t maximum = 120);

  // The global off switch.
  static void SetEnabled(bool enabled);
  static bool enabled() noexcept;

  // Sinks are identified by the id returned here. The default sink prints warnings and errors to
  // stderr (all levels when verbose).
  static int AddSink(Sink sink);
  static void RemoveSink(int id) noexcept;
  static void SetStderrLevel(LogLevel minimum);
  static void SetStderrEnabled(bool enabled);
  static const char* LevelName(LogLevel level);

 private:
  template <class... Args>
  static void WriteF(LogLevel level, fmt::format_string<Args...> pattern, Args&&... args) noexcept {
    if (!enabled()) return;
    try {
      Write(level, fmt::format(pattern, std::forward<Args>(args)...));
    } catch (...) {
      // Out of memory while formatting: the line is lost, the caller goes on.
    }
  }
};

// Collects every log line while alive; tests read it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return _entries; }
  bool Contains(std::string_view text) const;  // any line equal to text
  bool ContainsPrefix(std::string_view prefix) const;
  int Count(std::string_view text) const;
  void Clear() { _entries.clear(); }

 private:
  int _sink;
  std::vector<LogEntry> _entries;
};

}  // namespace engine
