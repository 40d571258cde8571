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
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  template <class... Args>
  static void InfoF(fmt::format_string<Args...> pattern, Args&&... args) {
    if (Enabled()) Write(LogLevel::Info, fmt::format(pattern, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void WarningF(fmt::format_string<Args...> pattern, Args&&... args) {
    if (Enabled()) Write(LogLevel::Warning, fmt::format(pattern, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void ErrorF(fmt::format_string<Args...> pattern, Args&&... args) {
    if (Enabled()) Write(LogLevel::Error, fmt::format(pattern, std::forward<Args>(args)...));
  }

  // The global off switch.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  // Sinks are identified by the id returned here. The default sink prints warnings and errors to
  // stderr (all levels when verbose).
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void SetStderrLevel(LogLevel minimum);
  static void SetStderrEnabled(bool enabled);
  static const char* LevelName(LogLevel level);
};

// Collects every log line while alive; tests read it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return _entries; }
  bool Contains(std::string_view text) const;  // any line equal to text
  bool ContainsPrefix(std::string_view prefix) const;
  int Count(std::string_view text) const;
  void Clear() { _entries.clear(); }

 private:
  int _sink;
  std::vector<LogEntry> _entries;
};

}  // namespace engine
