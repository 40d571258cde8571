#include "engine/prefs/KeyValueStore.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/StoreFile.h"
#include "engine/prefs/StoreKeeper.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace prefs_detail;

// A key may be empty; SQLite would bind a null pointer as NULL rather than as empty text.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

// Keys come from stored files and callers: a log line shows a bounded piece of one.
std::string KeyForLog(std::string_view key) { return Log::Excerpt(key, 80); }

}  // namespace

// Touching the logger first makes it outlive this store at exit, when closing may still log.
KeyValueStore::KeyValueStore() { Log::enabled(); }

KeyValueStore::~KeyValueStore() { CloseFile(); }

KeyValueStore& KeyValueStore::Instance() {
  static KeyValueStore instance;
  return instance;
}

namespace {
// The executable opens the file; put back, the store is empty and in memory, and a file it had open
// is closed with everything it holds.
StateRegistrar reset(StateScope::Host, "KeyValueStore", &KeyValueStore::Close);
}  // namespace
void KeyValueStore::Reset() {
  _cache.clear();
  _path.clear();
  _fresh = false;
  _unsaved.clear();
  _unsavedDeleteAll = false;
  _warnedUnsaved = false;
  _reported.clear();
}

bool KeyValueStore::Open(const fs::path& dataDir) {
  KeyValueStore& s = Instance();
  s.CloseFile();
  s.Reset();

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::ErrorF("Key-value store: cannot create the data folder {}: {}; values are kept in memory only",
                dataDir.string(), ec.message());
    return false;
  }
  const fs::path path = dataDir / kFileName;
  s._path = path;
  std::string error;
  switch (s.ReadFile(path, error)) {
    case ReadResult::Read: break;
    case ReadResult::Unreadable:
      Log::ErrorF(
          "Key-value store {} cannot be read ({}); values are kept in memory only and the file is left as it is",
          path.string(), error);
      s.CloseFile();
      s.Reset();
      return false;
    case ReadResult::BadFile: {
      s.CloseFile();
      s._cache.clear();
      fs::path aside;
      std::string moveError;
      if (!MoveAside(path, aside, moveError)) {
        Log::ErrorF("Key-value store {} cannot be read ({}) nor moved aside ({}); values are kept in memory only",
                    path.string(), error, moveError);
        s.Reset();
        return false;
      }
      Log::ErrorF("Key-value store {} cannot be read ({}); moved it to {} and started a fresh store", path.string(),
                  error, aside.string());
      s._fresh = true;
      break;
    }
  }
  if (std::string why; !s.StartWriting(why)) s.CannotWrite(why);
  return true;
}

void KeyValueStore::Close() {
  KeyValueStore& s = Instance();
  if (s.isPersistent() && s.unsavedCount() > 0) {
    std::string error;
    const bool saved = s._db ? s.SaveWaiting(error) : s.StartWriting(error);
    if (!saved)
      Log::ErrorF("Key-value store {}: changes to {} keys could not be saved ({})", s._path.string(), s.unsavedCount(),
                  error);
  }
  s.CloseFile();
  s.Reset();
}

// Reading changes nothing in the file (a file that turns out bad is moved aside as it was). The
// usual connection can fail where the file is fine: a folder that cannot be written, or a full disk,
// leaves no room for the log's index. A read-only connection, then one that reads the file as
// unchanging (only when no log frames wait, which it would not see), read it anyway. A file that
// may not be written is read as unchanging first: other connections would leave a log and an index
// beside it as read-only as the file, which would stop writes once the file may be written again.
KeyValueStore::ReadResult KeyValueStore::ReadFile(const fs::path& path, std::string& error) {
  switch (LookAtHeader(path, error)) {
    case HeaderLook::NotOurs: return ReadResult::BadFile;
    case HeaderLook::Unreadable: return ReadResult::Unreadable;
    case HeaderLook::Usable: break;
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    _fresh = true;  // made when the store first writes
    return ReadResult::Read;
  }
  enum class Way { Usual, ReadOnly, Unchanging };
  static constexpr Way kWritable[] = {Way::Usual, Way::ReadOnly, Way::Unchanging};
  static constexpr Way kNotWritable[] = {Way::Unchanging, Way::ReadOnly};
  const std::span<const Way> ways =
      ::access(path.c_str(), W_OK) == 0 ? std::span<const Way>(kWritable) : std::span<const Way>(kNotWritable);
  std::string firstError;
  for (Way way : ways) {
    if (way == Way::Unchanging && LogHasFrames(path)) continue;
    sqlite3* db = nullptr;
    int rc;
    if (way == Way::Unchanging) {
      rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
      const int flags = (way == Way::Usual ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
      rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    }
    ReadResult result = ReadResult::Unreadable;
    if (rc != SQLITE_OK) {
      const SqlError e = ErrorOf(db, rc);
      error = e.message;
      if (BlamesTheFile(e.code)) result = ReadResult::BadFile;
      sqlite3_close(db);
    } else {
      _db = db;
      result = ReadWith(db, error);
      // Kept for writing when it can write; the others are for reading only.
      if (result == ReadResult::Read && way == Way::Usual && sqlite3_db_readonly(db, "main") == 0) return result;
      CloseFile();
      if (result == ReadResult::Read) return result;
      _cache.clear();
    }
    if (result == ReadResult::BadFile) return result;
    if (firstError.empty()) firstError = error;
  }
  error = firstError;
  return ReadResult::Unreadable;
}

KeyValueStore::ReadResult KeyValueStore::ReadWith(sqlite3* db, std::string& error) {
  // Until the file has passed every check, closing must not check-point a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  const auto failed = [&](const SqlError& e, std::string_view what = {}) {
    error = what.empty() ? e.message : fmt::format("{}: {}", what, e.message);
    return BlamesTheFile(e.code) ? ReadResult::BadFile : ReadResult::Unreadable;
  };
  SqlError e;
  std::string appId, version, tables;
  if (!Query(db, "PRAGMA application_id", appId, e) || !Query(db, "PRAGMA user_version", version, e) ||
      !Query(db, "SELECT count(*) FROM sqlite_schema", tables, e)) {
    return failed(e);
  }
  _fresh = tables == "0" && appId == "0" && version == "0";
  if (_fresh) return ReadResult::Read;
  if (appId != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion)) {
    error = fmt::format("not a key-value store of this game (application id {}, version {})", appId, version);
    return ReadResult::BadFile;
  }
  std::string check;
  if (!Query(db, "PRAGMA quick_check", check, e)) return failed(e, "integrity check failed");
  if (check != "ok") {
    error = fmt::format("integrity check failed: {}", check);
    return ReadResult::BadFile;
  }
  int code = SQLITE_OK;
  if (!Load(error, code)) return BlamesTheFile(code) ? ReadResult::BadFile : ReadResult::Unreadable;
  return ReadResult::Read;
}

// Values by their SQLite type: integer, real, text; NULL is how SQLite keeps a float NaN. A row no
// write of ours could produce is logged and skipped, and stays in the file.
bool KeyValueStore::Load(std::string& error, int& code) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(_db, "SELECT key, value FROM kv", -1, &select, nullptr) != SQLITE_OK) {
    code = sqlite3_extended_errcode(_db);
    error = fmt::format("unexpected table layout: {}", sqlite3_errmsg(_db));
    return false;
  }
  int step;
  while ((step = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    std::string bad;
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(select, 1);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          bad = fmt::format("integer {} beyond 32 bits", v);
        } else {
          _cache.insert_or_assign(std::move(key), static_cast<int>(v));
        }
        break;
      }
      case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(select, 1);
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
          bad = fmt::format("number {} beyond float range", v);
        } else {
          _cache.insert_or_assign(std::move(key), static_cast<float>(v));
        }
        break;
      }
      case SQLITE_TEXT: {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        _cache.insert_or_assign(std::move(key), std::string(v, static_cast<size_t>(sqlite3_column_bytes(select, 1))));
        break;
      }
      case SQLITE_NULL: _cache.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN()); break;
      default: bad = "a blob"; break;
    }
    if (!bad.empty())
      Log::ErrorF("Key-value store {}: key \"{}\" holds {}; ignored", _path.string(), KeyForLog(key), bad);
  }
  sqlite3_finalize(select);
  if (step != SQLITE_DONE) {
    code = sqlite3_extended_errcode(_db);
    error = fmt::format("cannot read the table: {}", sqlite3_errmsg(_db));
    return false;
  }
  return true;
}

// Makes the file ready for writes (creating it when it is new), saves what waits and starts the
// background upkeep. On failure the file is closed again and left as it was read.
bool KeyValueStore::StartWriting(std::string& error) {
  const auto fail = [&](const SqlError& e, std::string_view what = {}) {
    error = what.empty() ? e.message : fmt::format("{}: {}", what, e.message);
    CloseFile();
    return false;
  };
  SqlError e;
  if (!_db) {
    // Not even opened when it may not be written: a read-only connection would leave a log and an
    // index beside it as read-only as the file.
    std::error_code ec;
    if (fs::exists(_path, ec) && ::access(_path.c_str(), W_OK) != 0) {
      error = "the file is read-only";
      return false;
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      error = ErrorOf(db, rc).message;
      sqlite3_close(db);
      return false;
    }
    _db = db;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(_db, "main") == 1) return fail({SQLITE_READONLY, "the file is read-only"});
    // Opened again later: it must still be ours (another program may have put a file in its place).
    std::string appId, version, tables;
    if (!Query(_db, "PRAGMA application_id", appId, e) || !Query(_db, "PRAGMA user_version", version, e) ||
        !Query(_db, "SELECT count(*) FROM sqlite_schema", tables, e))
      return fail(e);
    _fresh = tables == "0" && appId == "0" && version == "0";
    if (!_fresh && (appId != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion)))
      return fail({SQLITE_CORRUPT, "the file in its place is not a key-value store of this game"});
  }
  if (sqlite3_db_readonly(_db, "main") == 1) return fail({SQLITE_READONLY, "the file is read-only"});
  // The store holds account tokens: only its owner may read it (SQLite gives its -wal and -shm
  // files the same permissions). Permissions the owner took away stay away.
  std::error_code permError;
  fs::permissions(_path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, permError);

  std::string mode;
  if (!Exec(_db, "PRAGMA synchronous=NORMAL", e) || !Query(_db, "PRAGMA journal_mode", mode, e)) return fail(e);
  if (mode != "wal" && !Query(_db, "PRAGMA journal_mode=WAL", mode, e)) return fail(e);
  if (mode != "wal")
    return fail({SQLITE_CANTOPEN, fmt::format("cannot keep a write-ahead log here (journal mode {})", mode)});
  // Checkpoints belong to the background thread, the last checkpoint included.
  sqlite3_wal_autocheckpoint(_db, 0);

  if (_fresh) {
    if (!Exec(_db,
              fmt::format("BEGIN IMMEDIATE; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
                          "PRAGMA application_id={}; PRAGMA user_version={}; COMMIT;",
                          kApplicationId, kSchemaVersion),
              e)) {
      SqlError ignored;
      Exec(_db, "ROLLBACK", ignored);
      return fail(e, "cannot create the table");
    }
    _fresh = false;
  }

  int prepared = SQLITE_OK;
  for (auto [statement, sql] :
       {std::pair{&_upsert,
                  "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        std::pair{&_delete, "DELETE FROM kv WHERE key = ?1"}, std::pair{&_deleteAll, "DELETE FROM kv"}}) {
    if (prepared == SQLITE_OK)
      prepared = sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  if (prepared != SQLITE_OK) return fail(ErrorOf(_db, prepared), "cannot prepare statements");

  // A frame past the last checkpoint, for the background thread to pin; when this starts a new log
  // it also pays the one sync of its header, here at start-up instead of in a later write.
  if (!Exec(_db, fmt::format("PRAGMA user_version={}", kSchemaVersion), e)) return fail(e);
  if (!SaveWaiting(error)) {
    CloseFile();
    return false;
  }
  _keeper = std::make_unique<StoreKeeper>(_path, _writeMutex);
  return true;
}

// Everything that waits, in one transaction: all of it is saved, or none.
bool KeyValueStore::SaveWaiting(std::string& error) {
  if (_unsaved.empty() && !_unsavedDeleteAll) return true;
  std::lock_guard lock(_writeMutex);
  SqlError e;
  if (!Exec(_db, "BEGIN IMMEDIATE", e)) {
    error = e.message;
    return false;
  }
  bool ok = !_unsavedDeleteAll || Step(_deleteAll, "*", error);
  for (auto it = _unsaved.begin(); ok && it != _unsaved.end(); ++it) {
    const auto& [key, value] = *it;
    if (!value) {
      BindText(_delete, 1, key);
      ok = Step(_delete, key, error);
      continue;
    }
    BindText(_upsert, 1, key);
    if (const int* i = std::get_if<int>(&*value))
      sqlite3_bind_int(_upsert, 2, *i);
    else if (const float* f = std::get_if<float>(&*value))
      sqlite3_bind_double(_upsert, 2, *f);
    else
      BindText(_upsert, 2, std::get<std::string>(*value));
    ok = Step(_upsert, key, error);
  }
  if (ok && !Exec(_db, "COMMIT", e)) {
    error = e.message;
    ok = false;
  }
  if (!ok) {
    SqlError ignored;
    Exec(_db, "ROLLBACK", ignored);
    return false;
  }
  if (_keeper) _keeper->NoteWrite();
  _unsaved.clear();
  _unsavedDeleteAll = false;
  return true;
}

void KeyValueStore::CannotWrite(const std::string& reason) {
  if (_warnedUnsaved) return;
  _warnedUnsaved = true;
  Log::WarningF(
      "Key-value store {} cannot be written ({}); the game goes on with its values, but progress is not saved until it "
      "can be",
      _path.string(), reason);
}

void KeyValueStore::CloseFile() noexcept {
  try {
    if (_keeper) _keeper->Finish();
    for (sqlite3_stmt** st : {&_upsert, &_delete, &_deleteAll}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (_db) {
      if (sqlite3_close(_db) != SQLITE_OK)
        Log::ErrorF("Key-value store {}: close failed: {}", _path.string(), sqlite3_errmsg(_db));
      _db = nullptr;
    }
    // Its connection closes after the main one, as the last: SQLite's final checkpoint and the
    // removal of the log happen on its thread.
    _keeper.reset();
  } catch (const std::exception& e) {
    Log::ErrorF("Key-value store {}: closing failed: {}", _path.string(), e.what());
  }
}

bool KeyValueStore::Step(sqlite3_stmt* statement, std::string_view key, std::string& error) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) return true;
  error = fmt::format("writing key \"{}\": {}", KeyForLog(key), sqlite3_errmsg(_db));
  return false;
}

// Every change goes to the cache at once (the session goes on with it whatever the disk says), then
// to the file: straight away while writes succeed, else with whatever waits once they do again.
void KeyValueStore::Change(std::string_view key, std::optional<Value> value) {
  if (auto r = _reported.find(key); r != _reported.end()) _reported.erase(r);
  if (value) {
    if (auto it = _cache.find(key); it != _cache.end())
      it->second = *value;
    else
      _cache.emplace(std::string(key), *value);
  } else if (auto it = _cache.find(key); it != _cache.end()) {
    _cache.erase(it);
  }
  if (!isPersistent()) return;

  std::string error;
  if (isSaving()) {
    std::lock_guard lock(_writeMutex);
    sqlite3_stmt* st = value ? _upsert : _delete;
    BindText(st, 1, key);
    if (value) {
      if (const int* i = std::get_if<int>(&*value))
        sqlite3_bind_int(st, 2, *i);
      else if (const float* f = std::get_if<float>(&*value))
        sqlite3_bind_double(st, 2, *f);
      else
        BindText(st, 2, std::get<std::string>(*value));
    }
    if (Step(st, key, error)) {
      if (_keeper) _keeper->NoteWrite();
      return;
    }
    _unsaved.insert_or_assign(std::string(key), std::move(value));
    CannotWrite(error);
    return;
  }
  _unsaved.insert_or_assign(std::string(key), std::move(value));
  const size_t waiting = unsavedCount();
  if (!(_db ? SaveWaiting(error) : StartWriting(error))) {
    CannotWrite(error);
    return;
  }
  if (_warnedUnsaved) {
    Log::InfoF("Key-value store {} can be written again; the waiting changes to {} keys are saved", _path.string(),
               waiting);
    _warnedUnsaved = false;
  }
}

void KeyValueStore::SetInt(std::string_view key, int value) { Change(key, Value(value)); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Change(key, Value(value)); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Change(key, Value(std::string(value))); }
void KeyValueStore::DeleteKey(std::string_view key) { Change(key, std::nullopt); }

void KeyValueStore::DeleteAll() {
  _cache.clear();
  _reported.clear();
  if (!isPersistent()) return;
  _unsaved.clear();
  _unsavedDeleteAll = true;
  std::string error;
  const bool saved = _db ? SaveWaiting(error) : StartWriting(error);
  if (!saved) CannotWrite(error);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const auto it = _cache.find(key);
  if (it == _cache.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = _cache.find(key);
  if (it == _cache.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = _cache.find(key);
  if (it != _cache.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_cache.size());
  for (const auto& entry : _cache) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool KeyValueStore::HasKey(std::string_view key) const { return _cache.find(key) != _cache.end(); }

std::optional<ValueKind> KeyValueStore::KindOf(std::string_view key) const {
  const auto it = _cache.find(key);
  if (it == _cache.end()) return std::nullopt;
  return static_cast<ValueKind>(it->second.index());
}

bool KeyValueStore::FirstReportOf(std::string_view key, std::string_view report) {
  auto it = _reported.find(key);
  if (it == _reported.end()) it = _reported.emplace(std::string(key), std::vector<std::string>{}).first;
  for (const std::string& made : it->second)
    if (made == report) return false;
  it->second.emplace_back(report);
  return true;
}

KeyValueStore::Upkeep KeyValueStore::upkeepDone() const { return _keeper ? _keeper->done() : Upkeep{}; }

}  // namespace engine
