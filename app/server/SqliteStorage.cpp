/*
 * Keeps players and their scores in one SQLite database, using one connection and a set of
 * statements prepared once in the constructor. Each public call takes the same mutex, binds and
 * steps its statement, copies the results out and resets the statement on the way out. Calls that
 * need several writes wrap them in a transaction that rolls back unless it was committed. Writers
 * bump a counter after their data is committed, and a background thread with its own connection
 * watches that counter to decide when to checkpoint the log.
 */
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "app/server/Storage.h"

namespace server {
namespace {

// The primary key of scores allows one row per player, board and period, and is the conflict
// target the upsert in _writeScore names. AUTOINCREMENT keeps a player id from being used again
// after its row is gone.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game TEXT NOT NULL, name TEXT NOT NULL, device_id TEXT NOT NULL, advertising_id TEXT,
  model TEXT NOT NULL, device_name TEXT NOT NULL, os TEXT NOT NULL, cpu_count INTEGER NOT NULL,
  memory_mb INTEGER NOT NULL, language TEXT NOT NULL, afid TEXT NOT NULL, created_utc TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  game TEXT NOT NULL, board TEXT NOT NULL, period TEXT NOT NULL, player_id INTEGER NOT NULL REFERENCES players(id),
  class INTEGER, score INTEGER NOT NULL, metadata TEXT NOT NULL DEFAULT '{}',
  PRIMARY KEY(game, board, period, player_id));
)sql";

// One prepared statement, reset after every use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call.
  // Parameter indexes start at 1, while the column indexes of Int, IsNull and Text start at 0.
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(_stmt, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::optional<std::string>& v) {
    return v ? Bind(i, *v) : (sqlite3_bind_null(_stmt, i), *this);
  }
  Statement& Bind(int i, std::optional<int64_t> v) { return v ? Bind(i, *v) : (sqlite3_bind_null(_stmt, i), *this); }
  // SQLITE_ROW or SQLITE_DONE; anything else throws.
  int Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(sqlite3_db_handle(_stmt)));
    return rc;
  }
  int64_t Int(int c) const { return sqlite3_column_int64(_stmt, c); }
  bool IsNull(int c) const { return sqlite3_column_type(_stmt, c) == SQLITE_NULL; }
  // The text is fetched before its byte count, because the fetch may convert the value and change
  // its length. SQL NULL reads as an empty string; use IsNull where the difference matters.
  std::string Text(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, c))) : std::string();
  }
  // Resetting ends the statement's hold on the database, but leaves its parameters bound, so they
  // are cleared separately.
  void Reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
  }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

// Resets on return and on exceptions alike. A return value is built before this destructor runs,
// so columns may still be read in the return expression.
struct ResetOnExit {
  Statement& s;
  ~ResetOnExit() { s.Reset(); }
};

class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle that must be closed. The message is copied
      // first because it belongs to that handle.
      const std::string why = _db ? sqlite3_errmsg(_db) : "out of memory";
      sqlite3_close(_db);
      throw std::runtime_error(file + ": cannot open the database (" + why + ")");
    }
    // WAL with NORMAL sync: a committed transaction is in the log before the call returns, so a
    // killed process loses nothing; only a power cut could take the last ones. Copying the log
    // into the database (a checkpoint, with its sync) is the checkpointer thread's, off the
    // requests' path.
    Exec(file,
         "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=0;");
    Exec(file, kSchema);
    _insertPlayer = std::make_unique<Statement>(
        _db,
        "INSERT INTO players(game, name, device_id, advertising_id, model, device_name, os, cpu_count, memory_mb,"
        " language, afid, created_utc) VALUES(?1, '', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10,"
        " strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
    // Needs no game condition, as it only runs on the id just inserted; _rename matches the game
    // too.
    _nameNew = std::make_unique<Statement>(_db, "UPDATE players SET name = ?2 WHERE id = ?1");
    _findPlayer =
        std::make_unique<Statement>(_db, "SELECT id, name, device_id FROM players WHERE game = ?1 AND id = ?2");
    _rename = std::make_unique<Statement>(_db, "UPDATE players SET name = ?3 WHERE game = ?1 AND id = ?2");
    _scores = std::make_unique<Statement>(
        _db,
        "SELECT s.player_id, p.name, s.class, s.score, s.metadata FROM scores s JOIN players p ON p.id = s.player_id"
        " WHERE s.game = ?1 AND s.board = ?2 AND s.period = ?3 AND (?4 IS NULL OR s.class = ?4)"
        " ORDER BY s.score DESC, s.player_id ASC");
    // In the update part a bare score is the stored one and excluded.score the new one: with 100
    // stored and 30 given, replace leaves 30 and adding leaves 130. A null class or metadata keeps
    // what is stored. Metadata tests ?8 rather than excluded.metadata, which already has '{}' in
    // place of null and would wipe the stored text.
    _writeScore =
        std::make_unique<Statement>(_db,
                                    "INSERT INTO scores(game, board, period, player_id, class, score, metadata)"
                                    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, coalesce(?8, '{}'))"
                                    " ON CONFLICT(game, board, period, player_id) DO UPDATE SET"
                                    " score = CASE WHEN ?7 THEN excluded.score ELSE score + excluded.score END,"
                                    " class = coalesce(excluded.class, class), metadata = coalesce(?8, metadata)");
    _count = std::make_unique<Statement>(_db, "SELECT count(*) FROM players");
    // IMMEDIATE takes the write lock at the start instead of at the first write inside the
    // transaction.
    _begin = std::make_unique<Statement>(_db, "BEGIN IMMEDIATE");
    _commit = std::make_unique<Statement>(_db, "COMMIT");
    // Started last, so that an exception from the steps above never leaves a running thread
    // behind. The path is captured by copy because the thread outlives the constructor's argument.
    _checkpointer = std::thread([this, file] { Checkpoints(file); });
  }
  ~SqliteStorage() override {
    {
      // Setting the flag under the mutex keeps the wake-up from slipping in between the thread's
      // test of it and its wait.
      std::lock_guard lock(_checkpointMutex);
      _stopping = true;
    }
    _checkpointWake.notify_all();
    if (_checkpointer.joinable()) _checkpointer.join();
    // The statements must be finalized before the close, since sqlite3_close refuses a connection
    // that still has any.
    _insertPlayer.reset();
    _nameNew.reset();
    _findPlayer.reset();
    _rename.reset();
    _scores.reset();
    _writeScore.reset();
    _count.reset();
    _begin.reset();
    _commit.reset();
    sqlite3_close(_db);
  }

  Player RegisterPlayer(const NewPlayer& p) override {
    std::lock_guard lock(_mutex);
    // Declared after the lock, so a rollback runs while the mutex is still held.
    Transaction t(*this);
    int64_t id = 0;
    {
      ResetOnExit r{*_insertPlayer};
      _insertPlayer->Bind(1, p.game).Bind(2, p.dIdentifier).Bind(3, p.advertisingId).Bind(4, p.dModel);
      _insertPlayer->Bind(5, p.dName).Bind(6, p.dOs).Bind(7, p.dCpuCount).Bind(8, p.dMemory);
      _insertPlayer->Bind(9, p.dLanguage).Bind(10, p.afid).Step();
      // Read under the mutex, before another insert on this connection can change it.
      id = sqlite3_last_insert_rowid(_db);
    }
    // The default name contains the id, which exists only after the insert; hence the empty name
    // first and the update second, in one transaction. Id 7 without a name, or with an empty one,
    // becomes "Player7".
    const std::string name = p.name && !p.name->empty() ? *p.name : "Player" + std::to_string(id);
    {
      ResetOnExit r{*_nameNew};
      _nameNew->Bind(1, id).Bind(2, name).Step();
    }
    t.Commit();
    ++_writes;
    return {id, name, p.dIdentifier};
  }

  std::optional<Player> FindPlayer(const std::string& game, int64_t id) override {
    std::lock_guard lock(_mutex);
    ResetOnExit r{*_findPlayer};
    _findPlayer->Bind(1, game).Bind(2, id);
    if (_findPlayer->Step() != SQLITE_ROW) return std::nullopt;
    return Player{_findPlayer->Int(0), _findPlayer->Text(1), _findPlayer->Text(2)};
  }

  bool RenamePlayer(const std::string& game, int64_t id, const std::string& name) override {
    std::lock_guard lock(_mutex);
    ResetOnExit r{*_rename};
    _rename->Bind(1, game).Bind(2, id).Bind(3, name).Step();
    ++_writes;
    // Counts matched rows, so renaming to the same name still answers true; an unknown id or one
    // from another game answers false.
    return sqlite3_changes(_db) == 1;
  }

  std::vector<ScoreEntry> Scores(const std::string& game, const std::string& board, const std::string& period,
                                 std::optional<int64_t> clazz) override {
    std::lock_guard lock(_mutex);
    ResetOnExit r{*_scores};
    // A null clazz lists the whole board, including rows without a class; a given one leaves those
    // rows out. Equal scores are ordered by the lower player id.
    _scores->Bind(1, game).Bind(2, board).Bind(3, period).Bind(4, clazz);
    std::vector<ScoreEntry> out;
    while (_scores->Step() == SQLITE_ROW) {
      ScoreEntry e;
      e.playerId = _scores->Int(0);
      e.name = _scores->Text(1);
      if (!_scores->IsNull(2)) e.clazz = _scores->Int(2);
      e.score = _scores->Int(3);
      e.metadata = _scores->Text(4);
      out.push_back(std::move(e));
    }
    return out;
  }

  void WriteScore(const std::string& game, const std::string& board, const std::vector<std::string>& periods,
                  int64_t playerId, std::optional<int64_t> clazz, int64_t score, bool replace,
                  const std::optional<std::string>& metadata) override {
    std::lock_guard lock(_mutex);
    // All periods are written or none: an error in one, such as a player id the foreign key
    // rejects, undoes the earlier ones.
    Transaction t(*this);
    for (const auto& period : periods) {
      ResetOnExit r{*_writeScore};
      _writeScore->Bind(1, game).Bind(2, board).Bind(3, period).Bind(4, playerId).Bind(5, clazz).Bind(6, score);
      _writeScore->Bind(7, int64_t{replace ? 1 : 0}).Bind(8, metadata).Step();
    }
    t.Commit();
    ++_writes;
  }

  int64_t PlayerCount() override {
    std::lock_guard lock(_mutex);
    ResetOnExit r{*_count};
    // An aggregate without GROUP BY yields exactly one row, so the result of Step needs no test.
    // Players of all games are counted together.
    _count->Step();
    return _count->Int(0);
  }

 private:
  // If BEGIN throws, the destructor does not run and nothing is rolled back. If COMMIT throws,
  // done stays false and the destructor rolls back.
  struct Transaction {
    SqliteStorage& s;
    bool done = false;
    explicit Transaction(SqliteStorage& st) : s(st) {
      ResetOnExit r{*s._begin};
      s._begin->Step();
    }
    void Commit() {
      ResetOnExit r{*s._commit};
      s._commit->Step();
      done = true;
    }
    ~Transaction() {
      if (done) return;
      // Only on the way out of an error; never throws from here.
      sqlite3_exec(s._db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };

  // For the constructor only: it closes the connection on failure, because the destructor does not
  // run for an object whose constructor threw.
  void Exec(const std::string& file, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string why = error ? error : "unknown error";
      sqlite3_free(error);
      sqlite3_close(_db);
      _db = nullptr;
      throw std::runtime_error(file + ": " + why);
    }
  }

  // A connection of its own copies the log into the database a few times a second while there are
  // writes, without blocking them (a passive checkpoint), and once more at the end.
  void Checkpoints(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return;
    }
    // Matters for the final truncating checkpoint, which may wait for other users of the database;
    // a passive one does not wait.
    sqlite3_busy_timeout(db, 1000);
    uint64_t done = 0;
    std::unique_lock lock(_checkpointMutex);
    for (;;) {
      // Writes do not wake the thread; it looks at the counter every 250 ms. The result is true
      // only when stopping, which also ends the wait at once.
      const bool stop = _checkpointWake.wait_for(lock, std::chrono::milliseconds(250), [this] { return _stopping; });
      // Read before the checkpoint, so a write that lands during the copying still differs from
      // done and is picked up next round.
      const uint64_t writes = _writes.load();
      if (writes != done || stop) {
        // Released while copying, so the destructor can set _stopping without waiting for the
        // disk.
        lock.unlock();
        sqlite3_wal_checkpoint_v2(db, nullptr, stop ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        done = writes;
        lock.lock();
      }
      if (stop) break;
    }
    sqlite3_close(db);
  }

  // Guards _db and the statements; the connection is opened with NOMUTEX and does no locking of
  // its own.
  std::mutex _mutex;
  sqlite3* _db = nullptr;
  std::atomic<uint64_t> _writes{0};
  // Guards _stopping only, apart from _mutex so that checkpoints and requests do not wait on each
  // other's lock.
  std::mutex _checkpointMutex;
  std::condition_variable _checkpointWake;
  bool _stopping = false;
  std::thread _checkpointer;
  std::unique_ptr<Statement> _insertPlayer, _nameNew, _findPlayer, _rename, _scores, _writeScore, _count, _begin,
      _commit;
};

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& file) { return std::make_unique<SqliteStorage>(file); }

}  // namespace server
