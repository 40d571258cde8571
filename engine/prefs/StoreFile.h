#pragma once
// How the key-value store tells a file it cannot read from one it cannot write, and sets aside a
// file it cannot read; only the store uses these.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::prefs_detail {

// What a look at the file's first bytes, before SQLite opens it, tells.
enum class HeaderLook {
  Usable,      // a store of ours, an empty file, no file at all, or a question only SQLite answers
  NotOurs,     // plainly not a store of ours (another kind of file, another program's database)
  Unreadable,  // the bytes cannot be read here (permissions): nothing is known about the file
};
// SQLite would replay, check-point or roll back the companions of a file before finding out that the
// file is not ours, changing what is moved aside; this look changes nothing. `why` says what it saw.
// A store of another kind (the analytics store) passes its own application id and version.
HeaderLook LookAtHeader(const std::filesystem::path& path, std::string& why, int32_t applicationId, int32_t version,
                        std::string_view kind);
HeaderLook LookAtHeader(const std::filesystem::path& path, std::string& why);

// A failed read whose code blames the file's content (damaged pages, not a database, a table of
// another layout, bytes that cannot be read back): such a file is moved aside. Anything else
// (locks, permissions, a full disk, a folder that cannot hold the log's index) says nothing about it.
bool BlamesTheFile(int extendedCode);

// Whether the store or one of its companions (log, log index, rollback journal) exists.
bool AnyFileOf(const std::filesystem::path& path);
// Whether the log holds frames that a reader must see (a run killed before its last checkpoint).
bool LogHasFrames(const std::filesystem::path& path);
// Renames the file and its companions to "<name>.corrupt-<UTC time>" (with "-2", "-3"... when
// taken), unchanged byte for byte.
bool MoveAside(const std::filesystem::path& path, std::filesystem::path& aside, std::string& error);
// "file:<path>?immutable=1": read as a file nobody changes, without the log's index, where a folder
// that cannot be written (or a full disk) leaves no room for one.
std::string ImmutableUri(const std::filesystem::path& path);

}  // namespace engine::prefs_detail
