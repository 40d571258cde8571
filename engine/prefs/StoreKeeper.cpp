#include "engine/prefs/StoreKeeper.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/core/Log.h"

namespace engine::prefs_detail {

namespace fs = std::filesystem;

namespace {
// The background thread checkpoints after _config.checkpointAfterWrites writes, or this
// long after a write.
constexpr auto kCheckpointInterval = std::chrono::seconds(2);
// Past this many times _config.restartLogFrames the log is started over even while writes
// keep coming.
constexpr int kForceRestartFactor = 4;
// A log that has been started over is cut back to this size.
constexpr int kLogSizeLimit = 1 << 20;
// Background failures repeat every round; the log gets the first few.
constexpr int kMaxUpkeepWarnings = 5;
}  // namespace

SqlError ErrorOf(sqlite3* db, int code) {
  return {db ? sqlite3_extended_errcode(db) : code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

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
  error = {sqlite3_extended_errcode(db), message ? message : sqlite3_errstr(rc)};
  sqlite3_free(message);
  return false;
}

// Ends the rounds (one in progress finishes first) before the main connection closes: a round
// running into that close would find the file locked.
void StoreKeeper::Finish() noexcept {
  try {
    std::unique_lock lock(_mutex);
    _stop = true;
    _wake.notify_all();
    _wake.wait(lock, [this] { return _finished; });
  } catch (const std::exception& e) {
    Log::ErrorF("{} {}: the background upkeep did not stop: {}", _config.label, _path.string(), e.what());
  }
}

StoreKeeper::StoreKeeper(fs::path path, std::mutex& writeMutex, KeeperConfig config)
    : _path(std::move(path)), _writeMutex(writeMutex), _config(std::move(config)) {
  _thread = std::thread([this] { Run(); });
}

StoreKeeper::~StoreKeeper() {
  Finish();
  try {
    {
      std::lock_guard lock(_mutex);
      _mainClosed = true;
    }
    _wake.notify_all();
    _thread.join();
  } catch (const std::exception& e) {
    Log::ErrorF("{} {}: the background upkeep did not end: {}", _config.label, _path.string(), e.what());
    if (_thread.joinable()) _thread.detach();
  }
}

void StoreKeeper::NoteWrite() {
  if (_writes.fetch_add(1, std::memory_order_relaxed) + 1 == _config.checkpointAfterWrites) _wake.notify_one();
}

void StoreKeeper::Run() {
  const bool connected = Connect();
  std::unique_lock lock(_mutex);
  while (connected && !_stop) {
    _wake.wait_for(lock, kCheckpointInterval, [this] {
      return _stop || _writes.load(std::memory_order_relaxed) >= _config.checkpointAfterWrites;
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

bool StoreKeeper::Connect() {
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

void StoreKeeper::Disconnect() {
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
bool StoreKeeper::Pin(int slot) {
  SqlError error;
  if (Exec(_pinDb[slot], "BEGIN; " + _config.pinQuery, error)) return true;
  Warn("cannot hold the log", error);
  SqlError ignored;
  Exec(_pinDb[slot], "ROLLBACK", ignored);
  return false;
}

void StoreKeeper::Unpin() {
  if (_pinned < 0) return;
  SqlError ignored;
  Exec(_pinDb[_pinned], "ROLLBACK", ignored);
  _pinned = -1;
}

// Pins the newest snapshot before letting go of the old one, so the log is never left unpinned.
void StoreKeeper::MovePin() {
  const int next = _pinned == 0 ? 1 : 0;
  if (!Pin(next)) return;
  Unpin();
  _pinned = next;
}

// Passive: copies what no reader still needs and never takes the writer lock, so main-thread
// writes go on meanwhile. It syncs the log before copying and the file after.
// Busy (another process checkpointing or recovering the log) is no failure: the next round
// tries again.
bool StoreKeeper::Checkpoint(int& logFrames, int& copied) {
  const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
  if (rc == SQLITE_OK) return true;
  if ((rc & 0xff) != SQLITE_BUSY) Warn("checkpoint failed", ErrorOf(_db, rc));
  _pending = true;
  return false;
}

void StoreKeeper::Round() {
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
  if (logFrames >= _config.restartLogFrames) {
    // At a quiet moment (no write since the round began), so that no write waits for it; only a
    // log that goes on growing through a long run of writes is started over regardless.
    if (_writes.load(std::memory_order_relaxed) == 0 || logFrames >= kForceRestartFactor * _config.restartLogFrames) {
      StartLogOver();
    } else {
      _pending = true;
    }
  }
}

// Copies the rest of the log and makes the first write of a new one from this thread, which pays
// the sync of the new header. Main-thread writes wait meanwhile (they hold the same mutex).
void StoreKeeper::StartLogOver() {
  std::lock_guard write(_writeMutex);
  Unpin();
  int logFrames = 0;
  int copied = 0;
  SqlError error;
  if (Checkpoint(logFrames, copied) && logFrames == copied) {
    // Any write would do; this one leaves the stored data as it is.
    if (Exec(_db, _config.idleWrite, error)) {
      _restarts.fetch_add(1, std::memory_order_relaxed);
    } else {
      Warn("cannot start the log over", error);
    }
  }
  // Another process may still read the old log; then it simply goes on growing for now.
  if (Pin(0)) _pinned = 0;
  _pending = true;
}

void StoreKeeper::Warn(std::string_view what, const SqlError& error) {
  if (_warnings >= kMaxUpkeepWarnings) return;
  ++_warnings;
  Log::WarningF("{} {}: {}: {}{}", _config.label, _path.string(), what, error.message,
                _warnings == kMaxUpkeepWarnings ? " (further upkeep warnings are not logged)" : "");
}

}  // namespace engine::prefs_detail
