#include "engine/prefs/KeyValueStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Marks the file as ours, so a foreign database in its place is moved aside rather than written into.
constexpr int kApplicationId = 0x44524D4C;  // "DRML"
constexpr int kSchemaVersion = 1;
// The background thread checkpoints after KeyValueStore::kCheckpointAfterWrites writes, or this
// long after a write.
constexpr auto kCheckpointInterval = std::chrono::seconds(2);
// Past this many times KeyValueStore::kRestartLogFrames the log is started over even while writes
// keep coming.
constexpr int kForceRestartFactor = 4;
// A log that has been started over is cut back to this size.
constexpr int kLogSizeLimit = 1 << 20;
// Only other processes can make a connection of ours wait (two copies of the game on one folder).
constexpr int kBusyTimeoutMs = 5000;
// Background failures repeat every round; the log gets the first few.
constexpr int kMaxUpkeepWarnings = 5;

// A failed SQLite call: its result code and message.
struct SqlError {
  int code = SQLITE_OK;
  std::string message;
};

SqlError ErrorOf(sqlite3* db, int code) {
  return {code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

// Runs one statement to its end, keeping the first column of its first row as text.
bool Query(sqlite3* db, const char* sql, std::string& firstValue, SqlError& error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = ErrorOf(db, rc);
    return false;
  }
  firstValue.clear();
  bool first = true;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (first) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      firstValue = text ? text : "";
      first = false;
    }
  }
  if (rc != SQLITE_DONE) error = ErrorOf(db, rc);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const std::string& sql, SqlError& error) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  error = {rc, message ? message : sqlite3_errstr(rc)};
  sqlite3_free(message);
  return false;
}

// Busy, locked, full or out of memory says nothing about the file itself: it is left where it is.
bool BlamesTheFile(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT: return false;
    default: return true;
  }
}

// The store and its companions: the log and its index must move with the file, or SQLite would
// replay the old log into the fresh store; a rollback journal could come from a foreign program.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

bool AnyFileOf(const fs::path& path) {
  std::error_code ec;
  for (const char* companion : kCompanions) {
    if (fs::exists(fs::symlink_status(path.string() + companion, ec))) return true;
  }
  return false;
}

// ".corrupt-20240102-030405" from the current UTC time.
std::string AsideSuffix() {
  const DateTime now = DateTime::UtcNow();
  return fmt::format(".corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", now.Year(), now.Month(), now.Day(), now.Hour(),
                     now.Minute(), now.Second());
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

int32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                              static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]));
}

// Reads the file's header before SQLite opens it: SQLite would replay, check-point or roll back
// the companions of a file before finding out that the file is not ours, changing what is moved
// aside. True, with the reason, when the file is plainly not a store of ours.
bool PlainlyNotOurs(const fs::path& path, std::string& why) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // SQLite deletes a log that has no database beside it.
  const bool noDatabase = !fs::exists(status) || (fs::is_regular_file(status) && fs::file_size(path, ec) == 0);
  const fs::path log = path.string() + "-wal";
  if (noDatabase && fs::exists(fs::symlink_status(log, ec)) && fs::file_size(log, ec) > 0) {
    why = "a log without its database";
    return true;
  }
  if (!fs::exists(status)) return false;
  if (!fs::is_regular_file(status)) {
    why = "not a regular file";
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = fmt::format("cannot read it: {}", std::strerror(errno));
    return true;
  }
  std::array<unsigned char, 100> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  const auto size = in.gcount();
  if (size == 0) return false;  // SQLite makes an empty file a fresh store
  if (size < static_cast<std::streamsize>(header.size()) || std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
    why = "not an SQLite database";
    return true;
  }
  const int32_t appId = BigEndian32(&header[68]);
  const int32_t version = BigEndian32(&header[60]);
  // Zeros: a file created but killed before its first checkpoint, or a foreign one; SQLite's
  // own reads, through the log, tell them apart.
  if (appId == 0 && version == 0) return false;
  if (appId != kApplicationId || version != kSchemaVersion) {
    why = fmt::format("not a key-value store of this game (application id {}, version {})", appId, version);
    return true;
  }
  return false;
}

// A key may be empty; SQLite would bind a null pointer as NULL rather than as empty text.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

// Background upkeep of the log: checkpoints, the pinning read transaction and starting the log
// over. Its connections live and die on its own thread; the connection that checkpoints closes
// last, so SQLite's last checkpoint and removal of the log happen here too.
class KeyValueStore::Keeper {
 public:
  Keeper(fs::path path, std::mutex& writeMutex) : _path(std::move(path)), _writeMutex(writeMutex) {
    _thread = std::thread([this] { Run(); });
  }

  // Ends the rounds (one in progress finishes first) before the main connection closes: a round
  // running into that close would find the file locked.
  void Finish() {
    std::unique_lock lock(_mutex);
    _stop = true;
    _wake.notify_all();
    _wake.wait(lock, [this] { return _finished; });
  }

  // After the main connection has closed: this thread's connection is the last one, so closing it
  // makes SQLite's final checkpoint and removes the log.
  ~Keeper() {
    Finish();
    {
      std::lock_guard lock(_mutex);
      _mainClosed = true;
    }
    _wake.notify_all();
    _thread.join();
  }

  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  void NoteWrite() {
    if (_writes.fetch_add(1, std::memory_order_relaxed) + 1 == kCheckpointAfterWrites) _wake.notify_one();
  }

  Upkeep Done() const { return {_rounds.load(), _restarts.load()}; }

 private:
  void Run() {
    const bool connected = Connect();
    std::unique_lock lock(_mutex);
    while (connected && !_stop) {
      _wake.wait_for(lock, kCheckpointInterval, [this] {
        return _stop || _writes.load(std::memory_order_relaxed) >= kCheckpointAfterWrites;
      });
      if (_stop) break;
      if (_writes.exchange(0) == 0 && !_pending) continue;
      lock.unlock();
      Round();
      lock.lock();
    }
    Unpin();
    _finished = true;
    _wake.notify_all();
    _wake.wait(lock, [this] { return _mainClosed; });
    lock.unlock();
    Disconnect();
  }

  bool Connect() {
    const auto open = [&](sqlite3*& db) {
      const int rc = sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      if (rc != SQLITE_OK) {
        Warn("cannot open a background connection", ErrorOf(db, rc));
        return false;
      }
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      return true;
    };
    if (!open(_db) || !open(_pinDb[0]) || !open(_pinDb[1])) return false;
    SqlError error;
    if (!Exec(_db, fmt::format("PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit={};", kLogSizeLimit), error)) {
      Warn("cannot set up the background connection", error);
      return false;
    }
    sqlite3_wal_autocheckpoint(_db, 0);
    // The store's Open() left a frame past the last checkpoint, so this pin reads from the log.
    if (!Pin(0)) return false;
    _pinned = 0;
    return true;
  }

  void Disconnect() {
    for (sqlite3*& db : _pinDb) {
      sqlite3_close(db);
      db = nullptr;
    }
    if (_db && sqlite3_close(_db) != SQLITE_OK) Warn("close failed", ErrorOf(_db, sqlite3_errcode(_db)));
    _db = nullptr;
  }

  // An open read transaction on a snapshot inside the log. While it lasts no writer may start the
  // log over (that needs every reader off the log), so no main-thread commit is ever the first
  // one of a new log, the only commit that SQLite syncs in WAL mode with synchronous=NORMAL.
  bool Pin(int slot) {
    SqlError error;
    if (Exec(_pinDb[slot], "BEGIN; SELECT 1 FROM kv LIMIT 1;", error)) return true;
    Warn("cannot hold the log", error);
    SqlError ignored;
    Exec(_pinDb[slot], "ROLLBACK", ignored);
    return false;
  }

  void Unpin() {
    if (_pinned < 0) return;
    SqlError ignored;
    Exec(_pinDb[_pinned], "ROLLBACK", ignored);
    _pinned = -1;
  }

  // Pins the newest snapshot before letting go of the old one, so the log is never left unpinned.
  void MovePin() {
    const int next = _pinned == 0 ? 1 : 0;
    if (!Pin(next)) return;
    Unpin();
    _pinned = next;
  }

  // Passive: copies what no reader still needs and never takes the writer lock, so main-thread
  // writes go on meanwhile. It syncs the log before copying and the file after.
  // Busy (another process checkpointing or recovering the log) is no failure: the next round
  // tries again.
  bool Checkpoint(int& logFrames, int& copied) {
    const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc == SQLITE_OK) return true;
    if ((rc & 0xff) != SQLITE_BUSY) Warn("checkpoint failed", ErrorOf(_db, rc));
    _pending = true;
    return false;
  }

  void Round() {
    int logFrames = 0;
    int copied = 0;
    if (!Checkpoint(logFrames, copied)) return;
    // Frames newer than the pinned snapshot stay in the log: pin the newest and copy again.
    if (logFrames > copied) {
      MovePin();
      if (!Checkpoint(logFrames, copied)) return;
    }
    _rounds.fetch_add(1, std::memory_order_relaxed);
    _pending = logFrames > copied;
    if (logFrames >= kRestartLogFrames) {
      // At a quiet moment (no write since the round began), so that no write waits for it; only a
      // log that goes on growing through a long run of writes is started over regardless.
      if (_writes.load(std::memory_order_relaxed) == 0 || logFrames >= kForceRestartFactor * kRestartLogFrames) {
        StartLogOver();
      } else {
        _pending = true;
      }
    }
  }

  // Copies the rest of the log and makes the first write of a new one from this thread, which pays
  // the sync of the new header. Main-thread writes wait meanwhile (they hold the same mutex).
  void StartLogOver() {
    std::lock_guard write(_writeMutex);
    Unpin();
    int logFrames = 0;
    int copied = 0;
    SqlError error;
    if (Checkpoint(logFrames, copied) && logFrames == copied) {
      // Any write would do; this one leaves the stored data as it is.
      if (Exec(_db, fmt::format("PRAGMA user_version={}", kSchemaVersion), error)) {
        _restarts.fetch_add(1, std::memory_order_relaxed);
      } else {
        Warn("cannot start the log over", error);
      }
    }
    // Another process may still read the old log; then it simply goes on growing for now.
    if (Pin(0)) _pinned = 0;
    _pending = true;
  }

  void Warn(std::string_view what, const SqlError& error) {
    if (_warnings >= kMaxUpkeepWarnings) return;
    ++_warnings;
    Log::WarningF("Key-value store {}: {}: {}{}", _path.string(), what, error.message,
                  _warnings == kMaxUpkeepWarnings ? " (further upkeep warnings are not logged)" : "");
  }

  const fs::path _path;
  std::mutex& _writeMutex;
  sqlite3* _db = nullptr;
  sqlite3* _pinDb[2] = {nullptr, nullptr};
  int _pinned = -1;
  bool _pending = false;
  int _warnings = 0;

  std::mutex _mutex;
  std::condition_variable _wake;
  bool _stop = false;
  bool _finished = false;
  bool _mainClosed = false;
  std::atomic<int> _writes{0};
  std::atomic<int> _rounds{0};
  std::atomic<int> _restarts{0};
  std::thread _thread;
};

// Touching the logger first makes it outlive this store at exit, when closing may still log.
KeyValueStore::KeyValueStore() { Log::Enabled(); }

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

bool KeyValueStore::Open(const fs::path& dataDir) {
  KeyValueStore& s = Instance();
  s.CloseFile();
  s._cache.clear();
  s._path.clear();

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::ErrorF("Key-value store: cannot create the data folder {}: {}; values are kept in memory only",
                dataDir.string(), ec.message());
    return false;
  }
  const fs::path path = dataDir / kFileName;
  std::string error;
  OpenResult result = s.OpenFile(path, error);
  if (result == OpenResult::BadFile && AnyFileOf(path)) {
    fs::path aside;
    std::string moveError;
    if (!MoveAside(path, aside, moveError)) {
      Log::ErrorF("Key-value store {} cannot be read ({}) nor moved aside ({}); values are kept in memory only",
                  path.string(), error, moveError);
      return false;
    }
    Log::ErrorF("Key-value store {} cannot be read ({}); moved it to {} and started a fresh store", path.string(),
                error, aside.string());
    result = s.OpenFile(path, error);
  }
  if (result != OpenResult::Opened) {
    Log::ErrorF("Key-value store {} cannot be opened ({}); values are kept in memory only", path.string(), error);
    s._path.clear();
    return false;
  }
  s._keeper = std::make_unique<Keeper>(path, s._writeMutex);
  return true;
}

void KeyValueStore::Close() {
  KeyValueStore& s = Instance();
  s.CloseFile();
  s._cache.clear();
  s._path.clear();
}

KeyValueStore::OpenResult KeyValueStore::OpenFile(const fs::path& path, std::string& error) {
  _cache.clear();
  if (PlainlyNotOurs(path, error)) return OpenResult::BadFile;
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = ErrorOf(db, rc).message;
    sqlite3_close(db);
    return BlamesTheFile(rc) ? OpenResult::BadFile : OpenResult::Unavailable;
  }
  // Until the file has passed every check, closing must not check-point a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  _db = db;
  _path = path;
  // The store holds account tokens: only its owner may read it (SQLite gives its -wal and -shm
  // files the same permissions).
  std::error_code permError;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, permError);
  const auto fail = [&](const SqlError& e, std::string_view what = {}) {
    error = what.empty() ? e.message : fmt::format("{}: {}", what, e.message);
    CloseFile();
    _cache.clear();
    return BlamesTheFile(e.code) ? OpenResult::BadFile : OpenResult::Unavailable;
  };
  const auto badFile = [&](std::string what) { return fail({SQLITE_CORRUPT, std::move(what)}); };
  const auto unusable = [&](std::string what) { return fail({SQLITE_BUSY, std::move(what)}); };
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // Read-only looks first, so that a file that is not ours is moved aside untouched.
  SqlError e;
  std::string appId, version, tables;
  if (!Query(db, "PRAGMA application_id", appId, e) || !Query(db, "PRAGMA user_version", version, e) ||
      !Query(db, "SELECT count(*) FROM sqlite_schema", tables, e)) {
    return fail(e);
  }
  const bool fresh = tables == "0" && appId == "0" && version == "0";
  if (!fresh) {
    if (appId != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion)) {
      return badFile(fmt::format("not a key-value store of this game (application id {}, version {})", appId, version));
    }
    std::string check;
    if (!Query(db, "PRAGMA quick_check", check, e)) return fail(e, "integrity check failed");
    if (check != "ok") return badFile(fmt::format("integrity check failed: {}", check));
  }

  std::string mode;
  if (!Exec(db, "PRAGMA synchronous=NORMAL", e) || !Query(db, "PRAGMA journal_mode=WAL", mode, e)) return fail(e);
  // The file is not to blame when its folder cannot hold a log: it stays where it is.
  if (mode != "wal") return unusable(fmt::format("cannot keep a write-ahead log here (journal mode {})", mode));
  // Checkpoints belong to the background thread, the last checkpoint included.
  sqlite3_wal_autocheckpoint(db, 0);

  if (fresh && !Exec(db,
                     fmt::format("BEGIN IMMEDIATE; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
                                 "PRAGMA application_id={}; PRAGMA user_version={}; COMMIT;",
                                 kApplicationId, kSchemaVersion),
                     e)) {
    return fail(e, "cannot create the table");
  }
  std::string loadError;
  if (!Load(loadError)) return badFile(std::move(loadError));

  int prepared = SQLITE_OK;
  for (auto [statement, sql] : {std::pair{&_upsert, "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
                                std::pair{&_delete, "DELETE FROM kv WHERE key = ?1"},
                                std::pair{&_deleteAll, "DELETE FROM kv"}}) {
    if (prepared == SQLITE_OK) prepared = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  if (prepared != SQLITE_OK) return fail(ErrorOf(db, prepared), "cannot prepare statements");

  // A frame past the last checkpoint, for the background thread to pin; when this starts a new log
  // it also pays the one sync of its header, here at start-up instead of in a later write.
  if (!Exec(db, fmt::format("PRAGMA user_version={}", kSchemaVersion), e)) return fail(e);
  return OpenResult::Opened;
}

// Values by their SQLite type: integer, real, text; NULL is how SQLite keeps a float NaN. A row no
// write of ours could produce is logged and skipped, and stays in the file.
bool KeyValueStore::Load(std::string& error) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(_db, "SELECT key, value FROM kv", -1, &select, nullptr) != SQLITE_OK) {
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
    if (!bad.empty()) Log::ErrorF("Key-value store {}: key \"{}\" holds {}; ignored", _path.string(), key, bad);
  }
  sqlite3_finalize(select);
  if (step != SQLITE_DONE) {
    error = fmt::format("cannot read the table: {}", sqlite3_errmsg(_db));
    return false;
  }
  return true;
}

void KeyValueStore::CloseFile() {
  if (_keeper) _keeper->Finish();
  for (sqlite3_stmt** st : {&_upsert, &_delete, &_deleteAll}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (_db) {
    if (sqlite3_close(_db) != SQLITE_OK) {
      Log::ErrorF("Key-value store {}: close failed: {}", _path.string(), sqlite3_errmsg(_db));
    }
    _db = nullptr;
  }
  // Its connection closes after the main one, as the last: SQLite's final checkpoint and the
  // removal of the log happen on its thread.
  _keeper.reset();
}

bool KeyValueStore::Step(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) {
    if (_keeper) _keeper->NoteWrite();
    return true;
  }
  Log::ErrorF("Key-value store {}: {} of key \"{}\" failed: {}", _path.string(), what, key, sqlite3_errmsg(_db));
  return false;
}

void KeyValueStore::Put(std::string_view key, Value value) {
  if (_db) {
    std::lock_guard lock(_writeMutex);
    BindText(_upsert, 1, key);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(_upsert, 2, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_double(_upsert, 2, *f);
    } else {
      BindText(_upsert, 2, std::get<std::string>(value));
    }
    Step(_upsert, "write", key);
  }
  // The session goes on with the value even when the disk refused it; the error is in the log.
  if (auto it = _cache.find(key); it != _cache.end()) {
    it->second = std::move(value);
  } else {
    _cache.emplace(std::string(key), std::move(value));
  }
}

void KeyValueStore::SetInt(std::string_view key, int value) { Put(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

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

bool KeyValueStore::HasKey(std::string_view key) const { return _cache.find(key) != _cache.end(); }

std::optional<ValueKind> KeyValueStore::KindOf(std::string_view key) const {
  const auto it = _cache.find(key);
  if (it == _cache.end()) return std::nullopt;
  return static_cast<ValueKind>(it->second.index());
}

void KeyValueStore::DeleteKey(std::string_view key) {
  if (_db) {
    std::lock_guard lock(_writeMutex);
    BindText(_delete, 1, key);
    Step(_delete, "delete", key);
  }
  if (auto it = _cache.find(key); it != _cache.end()) _cache.erase(it);
}

void KeyValueStore::DeleteAll() {
  if (_db) {
    std::lock_guard lock(_writeMutex);
    Step(_deleteAll, "delete", "*");
  }
  _cache.clear();
}

KeyValueStore::Upkeep KeyValueStore::UpkeepDone() const { return _keeper ? _keeper->Done() : Upkeep{}; }

}  // namespace engine
