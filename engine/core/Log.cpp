#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  std::atomic<bool> enabled{true};
  std::atomic<int> stderrLevel{static_cast<int>(LogLevel::Warning)};
  std::atomic<bool> stderrEnabled{true};
};

LogState& State() {
  static LogState state;
  return state;
}

// The first `bytes` of `text`, backed off to the start of a UTF-8 character.
std::string_view CutAt(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) noexcept {
  LogState& s = State();
  if (!s.enabled.load(std::memory_order_relaxed)) return;
  try {
    std::string cut;
    if (text.size() > kMaximumLineBytes) {
      const std::string note = fmt::format(" ... (line cut, {} bytes in all)", text.size());
      cut = CutAt(text, kMaximumLineBytes - note.size());
      cut += note;
      text = cut;
    }
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled.load(std::memory_order_relaxed) &&
        static_cast<int>(level) >= s.stderrLevel.load(std::memory_order_relaxed)) {
      std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    for (auto& [id, sink] : s.sinks) {
      try {
        sink(level, text);
      } catch (...) {
        // One sink failing (a full disk under the log file) leaves the others their line.
      }
    }
  } catch (...) {
    // The lock or the cut failed: the line is lost, the caller goes on.
  }
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::enabled() noexcept { return State().enabled.load(std::memory_order_relaxed); }

std::string Log::Address(std::string_view url) {
  bool cut = false;
  std::string_view shown = url;
  // A store page's query is the package identifier and nothing else: it stays.
  const bool storePage = shown.starts_with("market://");
  if (size_t q = shown.find_first_of("?#"); q != std::string_view::npos && !storePage) {
    shown = shown.substr(0, q);
    cut = true;
  }
  // "scheme://user:password@host/path": the authority runs from after "//" to the next '/'.
  std::string kept;
  if (size_t scheme = shown.find("://"); scheme != std::string_view::npos) {
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = std::min(shown.find('/', hostStart), shown.size());
    const std::string_view authority = shown.substr(hostStart, hostEnd - hostStart);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      kept = std::string(shown.substr(0, hostStart)) + "..." + std::string(authority.substr(at));
      kept += shown.substr(hostEnd);
      shown = kept;
    }
  }
  constexpr size_t kShown = 200;
  std::string out = Excerpt(shown, kShown);
  if (cut) out += "...";
  return out;
}

std::string Log::Excerpt(std::string_view text, size_t maximum) {
  std::string out;
  const std::string_view shown = text.size() > maximum ? std::string_view(CutAt(text, maximum)) : text;
  for (char c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\\')
      out += fmt::format("\\x{:02x}", u);
    else
      out += c;
  }
  if (shown.size() < text.size()) out += fmt::format("... ({} bytes in all)", text.size());
  return out;
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) noexcept {
  LogState& s = State();
  try {
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
  } catch (...) {
    // Only a broken lock gets here; the sink stays, which is what failing to remove it means.
  }
}

void Log::SetStderrLevel(LogLevel minimum) { State().stderrLevel = static_cast<int>(minimum); }
void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

LogCapture::LogCapture() {
  _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
    _entries.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(_sink); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
  return std::any_of(_entries.begin(), _entries.end(),
                     [&](const LogEntry& e) { return std::string_view(e.text).starts_with(prefix); });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.text == text; }));
}

}  // namespace engine
