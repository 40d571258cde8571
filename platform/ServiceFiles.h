#pragma once
// How the stand-in services keep their own small files in the data folder (remote-config values,
// the attribution install id): read with a size cap, a file that cannot be used set aside rather
// than deleted, and saves written whole (a temporary file, synced, renamed over the old one) on a
// thread of their own, so the frame loop never waits on a disk flush.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

enum class ReadOutcome {
  Read,        // `text` holds the file
  Absent,      // no file: a fresh install
  Bad,         // the content is at fault (too large): set it aside
  Unreadable,  // it cannot be read here (permissions, not a regular file): leave it alone
};
ReadOutcome ReadServiceFile(const std::filesystem::path& path, size_t maxBytes, std::string& text, std::string& error);

// Renames the file to "<name>.corrupt-<UTC time>" (with "-2", "-3"... when taken), logging a warning
// that names the service, the file and what was wrong with it.
void SetAside(const std::filesystem::path& path, std::string_view service, std::string_view why);

// Saves one file at a time in the background; a save waits for the one before it. A save that fails
// is logged (the service goes on with its values in memory) and the next save tries again.
class ServiceFileWriter {
 public:
  explicit ServiceFileWriter(std::string service) : _service(std::move(service)) {}
  ~ServiceFileWriter();
  ServiceFileWriter(const ServiceFileWriter&) = delete;
  ServiceFileWriter& operator=(const ServiceFileWriter&) = delete;

  void Save(const std::filesystem::path& path, std::string text);
  // Returns once every save started so far is on disk (or has failed).
  void Wait() noexcept;

  // Writes the file whole on the calling thread; false with `error` when it could not.
  static bool WriteWhole(const std::filesystem::path& path, std::string_view text, std::string& error);

 private:
  const std::string _service;
  std::mutex _lock;
  std::thread _thread;
};

}  // namespace platform
