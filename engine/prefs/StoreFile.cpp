#include "engine/prefs/StoreFile.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/DateTime.h"
#include "engine/prefs/StoreKeeper.h"

namespace engine::prefs_detail {

namespace fs = std::filesystem;

namespace {

// The store and its companions: the log and its index must move with the file, or SQLite would
// replay the old log into the fresh store; a rollback journal could come from a foreign program.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

// ".corrupt-20240102-030405" from the current UTC time.
std::string AsideSuffix() {
  const DateTime now = DateTime::UtcNow();
  return fmt::format(".corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", now.Year(), now.Month(), now.Day(), now.Hour(),
                     now.Minute(), now.Second());
}

int32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                              static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]));
}

}  // namespace

HeaderLook LookAtHeader(const fs::path& path, std::string& why) {
  return LookAtHeader(path, why, kApplicationId, kSchemaVersion, "key-value store");
}

HeaderLook LookAtHeader(const fs::path& path, std::string& why, int32_t applicationId, int32_t schemaVersion,
                        std::string_view kind) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // SQLite deletes a log that has no database beside it.
  const bool noDatabase = !fs::exists(status) || (fs::is_regular_file(status) && fs::file_size(path, ec) == 0);
  if (noDatabase && LogHasFrames(path)) {
    why = "a log without its database";
    return HeaderLook::NotOurs;
  }
  if (!fs::exists(status)) return HeaderLook::Usable;
  if (!fs::is_regular_file(status)) {
    why = "not a regular file";
    return HeaderLook::NotOurs;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno;
    why = fmt::format("cannot read it: {}", std::strerror(error));
    // Denied: the file may be fine, and whoever denied it may allow it again.
    return error == EACCES || error == EPERM ? HeaderLook::Unreadable : HeaderLook::NotOurs;
  }
  std::array<unsigned char, 100> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  const auto size = in.gcount();
  if (size == 0 && in.bad()) {
    why = "cannot read its first bytes";
    return HeaderLook::NotOurs;
  }
  if (size == 0) return HeaderLook::Usable;  // SQLite makes an empty file a fresh store
  if (size < static_cast<std::streamsize>(header.size()) || std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
    why = "not an SQLite database";
    return HeaderLook::NotOurs;
  }
  const int32_t appId = BigEndian32(&header[68]);
  const int32_t version = BigEndian32(&header[60]);
  // Zeros: a file created but killed before its first checkpoint, or a foreign one; SQLite's
  // own reads, through the log, tell them apart.
  if (appId == 0 && version == 0) return HeaderLook::Usable;
  if (appId != applicationId || version != schemaVersion) {
    why = fmt::format("not a {} of this game (application id {}, version {})", kind, appId, version);
    return HeaderLook::NotOurs;
  }
  return HeaderLook::Usable;
}

bool BlamesTheFile(int code) {
  switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_CORRUPTFS: return true;
    default: break;
  }
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // our fixed queries fail so only on a schema of another layout
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return true;
    default: return false;
  }
}

bool AnyFileOf(const fs::path& path) {
  std::error_code ec;
  for (const char* companion : kCompanions) {
    if (fs::exists(fs::symlink_status(path.string() + companion, ec))) return true;
  }
  return false;
}

bool LogHasFrames(const fs::path& path) {
  std::error_code ec;
  const fs::path log = path.string() + "-wal";
  return fs::exists(fs::symlink_status(log, ec)) && fs::file_size(log, ec) > 0 && !ec;
}

bool MoveAside(const fs::path& path, fs::path& aside, std::string& error) {
  const std::string base = path.string() + AsideSuffix();
  std::error_code ec;
  aside = base;
  for (int n = 2; AnyFileOf(aside); ++n) aside = fmt::format("{}-{}", base, n);
  for (const char* companion : kCompanions) {
    const fs::path from = path.string() + companion;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, aside.string() + companion, ec);
    if (ec) {
      error = fmt::format("cannot rename {}: {}", from.string(), ec.message());
      return false;
    }
  }
  return true;
}

std::string ImmutableUri(const fs::path& path) {
  std::string uri = "file:";
  for (const char c : fs::absolute(path).string()) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      uri += c;
    else
      uri += fmt::format("%{:02X}", u);
  }
  return uri + "?immutable=1";
}

}  // namespace engine::prefs_detail
