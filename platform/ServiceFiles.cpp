/*
 * Reads small files under a size limit, moves unusable ones out of the way and replaces files
 * whole. WriteWhole and the background Save share one path: a temporary file beside the target, a
 * sync, a rename, a sync of the folder. A writer object has at most one thread, joined before the
 * next save starts and before the object dies.
 */
#include "platform/ServiceFiles.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The stamp is 16 characters (8 for the day, T, 6 for the time, Z) and counts whole seconds, so
// two files set aside within one second get the same suffix; SetAside then numbers them.
std::string AsideSuffix() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(".corrupt-") + stamp;
}

bool SyncPath(const fs::path& path, int flags, std::string& error) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    error = fmt::format("cannot open {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = fmt::format("cannot sync {}: {}", path.string(), std::strerror(errno));
  ::close(fd);
  return ok;
}

}  // namespace

ReadOutcome ReadServiceFile(const fs::path& path, size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  std::error_code ec;
  // Looks at the entry itself and not at a link's target, so a symbolic link ends as Unreadable
  // below.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return ReadOutcome::Absent;
  if (!fs::is_regular_file(status)) {
    error = "not a regular file";
    return ReadOutcome::Unreadable;
  }
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return ReadOutcome::Unreadable;
  }
  // Checked before the buffer is sized: with a cap of 4096, a file of 4097 bytes is Bad and is not
  // read.
  if (size > maxBytes) {
    error = fmt::format("{} bytes, more than the {} allowed", size, maxBytes);
    return ReadOutcome::Bad;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return ReadOutcome::Unreadable;
  }
  text.resize(size);
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(in.gcount()) != size) {
    error = "the file changed while it was read";
    return ReadOutcome::Unreadable;
  }
  return ReadOutcome::Read;
}

void SetAside(const fs::path& path, std::string_view service, std::string_view why) {
  const std::string base = path.string() + AsideSuffix();
  std::error_code ec;
  fs::path aside = base;
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = fmt::format("{}-{}", base, n);
  fs::rename(path, aside, ec);
  if (ec) {
    engine::Log::WarningF("{}: {} cannot be used ({}) and cannot be set aside ({}); starting afresh", service,
                          path.string(), why, ec.message());
    return;
  }
  engine::Log::WarningF("{}: {} cannot be used ({}); kept as {}, starting afresh", service, path.string(), why,
                        aside.string());
}

bool ServiceFileWriter::WriteWhole(const fs::path& path, std::string_view text, std::string& error) {
  const fs::path temporary = path.string() + ".tmp";
  // O_TRUNC empties a temporary file left by an interrupted write; 0600 keeps a newly made one to
  // its owner.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = fmt::format("cannot write {}: {}", temporary.string(), std::strerror(errno));
    return false;
  }
  size_t written = 0;
  while (written < text.size()) {
    // One call may take only part of the text: if 20 of 33 bytes go, the next starts at byte 20
    // with 13 left.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = fmt::format("cannot write {}: {}", temporary.string(), std::strerror(errno));
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // Synced before the rename, or a power loss could leave the final name on incomplete content.
  const bool synced = ::fsync(fd) == 0;
  // Saved now, since close may change errno.
  const int syncError = errno;
  ::close(fd);
  if (!synced) {
    error = fmt::format("cannot sync {}: {}", temporary.string(), std::strerror(syncError));
    ::unlink(temporary.c_str());
    return false;
  }
  // Until here the old file is untouched. After it the new one is in place, even when the folder's
  // sync fails and the result is false.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = fmt::format("cannot replace {}: {}", path.string(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself survives a power loss once the folder is synced.
  return SyncPath(path.parent_path().empty() ? fs::path(".") : path.parent_path(), O_RDONLY | O_DIRECTORY, error);
}

void ServiceFileWriter::Save(const fs::path& path, std::string text) {
  std::lock_guard hold(_lock);
  // Assigning to a thread that is still joinable would terminate the process, so the earlier save
  // is joined first; the caller blocks for whatever is left of it.
  if (_thread.joinable()) _thread.join();
  _thread = std::thread([service = _service, path, text = std::move(text)] {
    std::string error;
    if (!WriteWhole(path, text, error)) engine::Log::WarningF("{}: not saved: {}", service, error);
  });
}

void ServiceFileWriter::Wait() noexcept {
  try {
    std::lock_guard hold(_lock);
    if (_thread.joinable()) _thread.join();
  } catch (const std::exception& e) {
    engine::Log::ErrorF("{}: a save did not finish: {}", _service, e.what());
  }
}

ServiceFileWriter::~ServiceFileWriter() { Wait(); }

}  // namespace platform
