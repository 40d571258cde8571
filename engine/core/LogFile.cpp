#include "engine/core/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

LogFile::~LogFile() {
  if (_sink >= 0) Log::RemoveSink(_sink);
  Close();
}

bool LogFile::Open(const fs::path& file, std::string& why, uintmax_t maximumBytes) {
  {
    std::lock_guard lock(_mutex);
    Close();
    _path = file;
    _maximum = maximumBytes;
    if (!OpenFile(why)) return false;
    if (_size >= _maximum) Rotate();
  }
  if (_sink < 0) _sink = Log::AddSink([this](LogLevel level, std::string_view text) { Write(level, text); });
  return true;
}

void LogFile::OpenLater(const fs::path& file, uintmax_t maximumBytes) {
  {
    std::lock_guard lock(_mutex);
    Close();
    _path = file;
    _maximum = maximumBytes;
    _holding = true;
    _held.clear();
    _heldDropped = 0;
  }
  if (_sink < 0) _sink = Log::AddSink([this](LogLevel level, std::string_view text) { Write(level, text); });
}

bool LogFile::Commit(std::string& why) {
  std::string held;
  size_t dropped = 0;
  {
    std::lock_guard lock(_mutex);
    if (!_holding) return true;
    _holding = false;
    held.swap(_held);
    dropped = _heldDropped;
    if (!Log::enabled()) return true;
    if (!OpenFile(why)) return false;
    if (_size >= _maximum) Rotate();
  }
  if (dropped > 0) {
    held += fmt::format("warning: {} earlier lines were not kept while the log waited to open\n", dropped);
  }
  std::lock_guard lock(_mutex);
  const char* p = held.data();
  size_t left = held.size();
  while (_fd >= 0 && left > 0) {
    const ssize_t n = ::write(_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
    _size += static_cast<uintmax_t>(n);
  }
  return true;
}

// Called with the mutex held.
bool LogFile::OpenFile(std::string& why) {
  // No link is followed: the log is this file or nothing.
  const int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    why = errno == ELOOP ? std::string("it is a link") : std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return false;
  }
  // A log made by an older version may be readable by everyone: only its owner may read it now.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0600);
  _fd = fd;
  _size = static_cast<uintmax_t>(st.st_size);
  return true;
}

void LogFile::Close() noexcept {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
}

// Called with the mutex held. The full log becomes "<name>.1"; should that fail, the file starts over
// in place, so the cap holds either way.
void LogFile::Rotate() noexcept {
  Close();
  std::error_code ec;
  fs::path older = _path;
  older += ".1";
  fs::rename(_path, older, ec);
  std::string why;
  if (!OpenFile(why)) return;
  if (_size > 0 && ::ftruncate(_fd, 0) == 0) _size = 0;
}

void LogFile::Write(LogLevel level, std::string_view text) noexcept {
  if (!Log::enabled()) return;
  try {
    std::string line = Log::LevelName(level);
    line += ": ";
    line += text;
    line += '\n';
    std::lock_guard lock(_mutex);
    if (_holding) {
      if (_held.size() + line.size() <= kMaximumHeldBytes)
        _held += line;
      else
        ++_heldDropped;
      return;
    }
    if (_fd < 0) return;
    if (_size > 0 && _size + line.size() > _maximum) Rotate();
    if (_fd < 0) return;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(_fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a full disk: the line is lost, the game goes on
      p += n;
      left -= static_cast<size_t>(n);
      _size += static_cast<uintmax_t>(n);
    }
  } catch (...) {
    // Out of memory building the line: it is lost.
  }
}

}  // namespace engine
