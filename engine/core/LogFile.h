#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

// The run's log file: every log line, with its level ("warning: ..."), appended to a file that only
// its owner may read (the log can hold account ids and addresses, as the key-value store holds
// tokens). The file is capped: once it passes its maximum size it becomes "<name>.1" (replacing an
// older one) and a new file starts, so the log takes at most about twice the maximum on disk.
//
// Only a regular file is written: a link or a device in its place is refused, so the log can never
// be led into another file. Lines are written straight to the file, one write each, so a killed
// run keeps every line logged before the kill.
class LogFile {
 public:
  static constexpr uintmax_t kMaximumBytes = 1 << 20;

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens (or creates) the file and starts taking every log line. False, with the reason, when the
  // file cannot be written; nothing is logged to it then.
  bool Open(const std::filesystem::path& file, std::string& why, uintmax_t maximumBytes = kMaximumBytes);
  // Starts taking every log line but keeps them in memory (up to kMaximumHeldBytes) until Commit. A
  // game whose boot scene may switch logging off opens its log so: a release build then leaves no
  // file behind, not even the lines logged before the switch.
  void OpenLater(const std::filesystem::path& file, uintmax_t maximumBytes = kMaximumBytes);
  // After OpenLater: opens the file and writes the lines held, or, when logging is switched off by
  // now, drops them and makes no file. False, with the reason, when the file cannot be written.
  // Nothing to do (true) otherwise, so it may be called more than once.
  bool Commit(std::string& why);
  // Writes one line to the file only, not to the log's other sinks (a report the caller prints
  // itself). Nothing while logging is switched off.
  void Write(LogLevel level, std::string_view text) noexcept;

  static constexpr size_t kMaximumHeldBytes = 256 * 1024;

  const std::filesystem::path& path() const { return _path; }

 private:
  bool OpenFile(std::string& why);
  void Rotate() noexcept;
  void Close() noexcept;

  std::mutex _mutex;
  std::filesystem::path _path;
  uintmax_t _maximum = kMaximumBytes;
  uintmax_t _size = 0;
  int _fd = -1;
  int _sink = -1;
  bool _holding = false;
  std::string _held;  // lines waiting for Commit
  size_t _heldDropped = 0;
};

}  // namespace engine
