/*
 * Records analytics events and user properties as rows of a SQLite database, holding them in
 * memory while the file cannot be written. A call builds a record cut to size and passes it to
 * Deliver, which queues it through Store::Take and then tells the listeners. Take tries to save
 * the whole queue in order; when the file is closed, SaveWaiting first runs StartWriting again.
 * All of this shares the one Store behind S(): the public functions take its `lock`, and the
 * Store's methods expect it held. An empty path means not open; a path with a null db means still
 * trying.
 */
#include "platform/analytics/AnalyticsStore.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/StoreFile.h"
#include "engine/prefs/StoreKeeper.h"

namespace platform {

namespace fs = std::filesystem;
using engine::Log;
using engine::prefs_detail::ErrorOf;
using engine::prefs_detail::Exec;
using engine::prefs_detail::Query;
using engine::prefs_detail::SqlError;

namespace {

// Written into the file's header and compared by Examine as decimal text, so this value reads back
// as "1146244417".
constexpr int32_t kApplicationId = 0x44524D41;  // "DRMA"
// Examine accepts exactly this version, so raising the number makes existing files count as
// unusable and be moved aside.
constexpr int32_t kSchemaVersion = 1;
constexpr const char* kLabel = "Analytics store";

// Keep in step with kColumns below: CheckLayout compares column names and their order, so a column
// added only here would get the file moved aside the next time it is opened.
constexpr const char* kSchema =
    "CREATE TABLE events(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE event_params(event_id INTEGER NOT NULL REFERENCES events(id), position INTEGER NOT NULL, "
    "name TEXT NOT NULL, type TEXT NOT NULL, value);"
    "CREATE TABLE user_properties(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, "
    "name TEXT NOT NULL, value TEXT);";

// The columns each table must have, in order, for the file to be ours.
const std::map<std::string, std::string> kColumns = {
    {"events", "id,time_utc,service,name"},
    {"event_params", "event_id,position,name,type,value"},
    {"user_properties", "id,time_utc,service,name,value"},
};

void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  // A view with null data would be bound as NULL and break the NOT NULL columns, so it becomes an
  // empty text. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this
  // call.
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Returns at most `limit` bytes, stepping back while the first byte left out is a UTF-8
// continuation byte. With a limit of 256 and a two-byte character at bytes 255 and 256, byte 256
// is a continuation, so the result has 255 bytes and the character goes as a whole.
std::string Cut(std::string_view text, size_t limit, std::string_view what) {
  if (text.size() <= limit) return std::string(text);
  // Never inside a UTF-8 sequence.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  Log::WarningF("{}: {} \"{}\" of {} bytes cut to {}", kLabel, what, Log::Excerpt(text, 60), text.size(), end);
  return std::string(text.substr(0, end));
}

// Every field is zero-padded (month 3 is "03", millisecond 4 is "004"), so for four-digit years
// sorting the text sorts by time.
std::string NowUtc() {
  const engine::DateTime now = engine::DateTime::UtcNow();
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", now.Year(), now.Month(), now.Day(), now.Hour(),
                     now.Minute(), now.Second(), now.Millisecond());
}

class Store {
 public:
  // Touching the logger first makes it outlive the store at exit, when closing may still log.
  Store() { Log::enabled(); }
  // Only releases the handles; saving the rows that still wait is the work of
  // AnalyticsStore::Close.
  ~Store() { CloseFile(); }

  // Guards the fields here and is not recursive, so code holding it must not call the public
  // functions. SaveWaiting takes writeMutex while this is held; keep that order.
  std::mutex lock;
  fs::path path;
  sqlite3* db = nullptr;
  sqlite3_stmt* insertEvent = nullptr;
  sqlite3_stmt* insertParam = nullptr;
  sqlite3_stmt* insertProperty = nullptr;
  // Oldest first. A record leaves the front once its transaction has committed, or when Take has
  // to make room.
  std::deque<AnalyticsRecord> waiting;
  size_t dropped = 0;
  bool warnedUnsaved = false;
  // Held while the queue is written and shared with the keeper, which gets a reference to it in
  // StartWriting.
  std::mutex writeMutex;
  std::unique_ptr<engine::prefs_detail::StoreKeeper> keeper;
  std::map<int, AnalyticsStore::Listener> listeners;
  int nextListener = 1;

  bool StartWriting(std::string& error);
  bool Write(const AnalyticsRecord& record, std::string& error);
  bool SaveWaiting(std::string& error);
  void Take(AnalyticsRecord record);
  void CannotWrite(const std::string& reason);
  void CloseFile() noexcept;
};

Store& S() {
  static Store store;
  return store;
}

// Joins each table's column names in order, such as "id,time_utc,service,name", and compares them
// with kColumns. A missing table yields no rows, so its empty list fails the comparison. Types and
// further tables are not looked at.
bool CheckLayout(sqlite3* db, std::string& error) {
  for (const auto& [table, expected] : kColumns) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = fmt::format("SELECT name FROM pragma_table_info('{}') ORDER BY cid", table);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return false;
    }
    std::string columns;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!columns.empty()) columns += ",";
      columns += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    if (columns != expected) {
      error = fmt::format("table {} has columns ({}), not ({})", table, columns, expected);
      return false;
    }
  }
  return true;
}

// Why an opened file is not usable as this store; empty when it is. `fresh` says it holds nothing yet.
std::string Examine(sqlite3* db, bool& fresh, SqlError& e, bool& blamesFile) {
  std::string appId, version, tables, check;
  blamesFile = false;
  if (!Query(db, "PRAGMA application_id", appId, e) || !Query(db, "PRAGMA user_version", version, e) ||
      !Query(db, "SELECT count(*) FROM sqlite_schema", tables, e)) {
    // The error code decides whether the file is at fault. StartWriting moves a file aside only
    // when it is, and otherwise leaves it in place for a later try.
    blamesFile = engine::prefs_detail::BlamesTheFile(e.code);
    return e.message;
  }
  // No tables and both ids zero is what a newly created file shows. StartWriting creates tables
  // and ids in one transaction, so an interrupted creation still reads as fresh.
  fresh = tables == "0" && appId == "0" && version == "0";
  if (fresh) return {};
  // Set ahead of the checks so that each mismatch below counts against the file; a failing
  // quick_check query goes by its error code instead, and passing everything clears the flag.
  blamesFile = true;
  if (appId != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion))
    return fmt::format("not an analytics store of this game (application id {}, version {})", appId, version);
  if (!Query(db, "PRAGMA quick_check", check, e)) {
    blamesFile = engine::prefs_detail::BlamesTheFile(e.code);
    return fmt::format("integrity check failed: {}", e.message);
  }
  if (check != "ok") return fmt::format("integrity check failed: {}", check);
  std::string layout;
  if (!CheckLayout(db, layout)) return layout;
  blamesFile = false;
  return {};
}

// Opens, checks and prepares the file, creating it when absent. Each failure goes through `fail`,
// which closes whatever was opened, so afterwards db is null and the next SaveWaiting can start
// over.
bool Store::StartWriting(std::string& error) {
  const auto fail = [&](std::string why) {
    error = std::move(why);
    CloseFile();
    return false;
  };
  // SQLite may open a write-protected file read-only without an error, so this is asked
  // beforehand, and the open connection is asked again below.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return fail("the file is read-only");
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // A failed open can still leave a handle that carries the message, so the text is taken before
  // `fail` closes it.
  if (rc != SQLITE_OK) return fail(ErrorOf(db, rc).message);
  // Otherwise closing the last connection would copy the log into the database and sync it, on the
  // thread that closes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Comes before the first query, so that one already waits for another connection's lock instead
  // of failing at once.
  sqlite3_busy_timeout(db, engine::prefs_detail::kBusyTimeoutMs);
  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only");
  SqlError e;
  bool fresh = false;
  bool blamesFile = false;
  if (std::string why = Examine(db, fresh, e, blamesFile); !why.empty()) {
    CloseFile();
    if (!blamesFile) return fail(why);
    fs::path aside;
    std::string moveError;
    if (!engine::prefs_detail::MoveAside(path, aside, moveError))
      return fail(fmt::format("{}, and it cannot be moved aside: {}", why, moveError));
    Log::ErrorF("{} {} cannot be used ({}); moved it to {} and started a fresh store", kLabel, path.string(), why,
                aside.string());
    // The old file has left this path, so the second pass creates a new one, which Examine finds
    // fresh.
    return StartWriting(error);
  }
  // It holds the player's ids: only its owner may read it.
  std::error_code permError;
  fs::permissions(path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, permError);
  std::string mode;
  if (!Exec(db, "PRAGMA synchronous=NORMAL", e) || !Query(db, "PRAGMA journal_mode=WAL", mode, e))
    return fail(e.message);
  // SQLite reports a refused switch by returning the mode still in force, not by an error, so the
  // answer itself has to be compared.
  if (mode != "wal") return fail(fmt::format("cannot keep a write-ahead log here (journal mode {})", mode));
  // Turns off the checkpoint that a commit would run by itself once the log is long enough, with
  // its disk syncs on the caller's thread.
  sqlite3_wal_autocheckpoint(db, 0);
  // Tables and ids appear together or not at all. Ids set without the tables would make Examine
  // reject the file at the next opening.
  if (fresh && !Exec(db,
                     fmt::format("BEGIN IMMEDIATE; {} PRAGMA application_id={}; PRAGMA user_version={}; COMMIT;",
                                 kSchema, kApplicationId, kSchemaVersion),
                     e)) {
    SqlError ignored;
    Exec(db, "ROLLBACK", ignored);
    return fail(fmt::format("cannot create the tables: {}", e.message));
  }
  int prepared = SQLITE_OK;
  for (auto [statement, sql] :
       {std::pair{&insertEvent, "INSERT INTO events(time_utc, service, name) VALUES(?1, ?2, ?3)"},
        std::pair{&insertParam,
                  "INSERT INTO event_params(event_id, position, name, type, value) VALUES(?1, ?2, ?3, ?4, ?5)"},
        std::pair{&insertProperty,
                  "INSERT INTO user_properties(time_utc, service, name, value) VALUES(?1, ?2, ?3, ?4)"}}) {
    // After the first failure the remaining statements are skipped, so `prepared` keeps the code
    // that is reported below.
    if (prepared == SQLITE_OK)
      prepared = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  if (prepared != SQLITE_OK) return fail(fmt::format("cannot prepare statements: {}", ErrorOf(db, prepared).message));
  // A frame past the last checkpoint for the upkeep to hold the log by; a new log's one sync is paid here.
  if (!Exec(db, fmt::format("PRAGMA user_version={}", kSchemaVersion), e)) return fail(e.message);
  engine::prefs_detail::KeeperConfig config;
  config.label = kLabel;
  config.pinQuery = "SELECT 1 FROM events LIMIT 1;";
  config.idleWrite = fmt::format("PRAGMA user_version={}", kSchemaVersion);
  // Made last, when the file is known to be usable; CloseFile finishes it before the connection
  // goes.
  keeper = std::make_unique<engine::prefs_detail::StoreKeeper>(path, writeMutex, config);
  return true;
}

// Runs an insert and leaves the statement ready for reuse whatever the result. Without the reset
// the next bind would be refused, and without clearing, old values would stay bound.
bool Step(sqlite3* db, sqlite3_stmt* st, std::string& error) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) return true;
  error = sqlite3_errmsg(db);
  return false;
}

// One record, one transaction: the event and all its parameters, or nothing.
bool Store::Write(const AnalyticsRecord& record, std::string& error) {
  const char* service = ServiceName(record.service);
  SqlError e;
  // Takes the write lock at the start, so a competing writer shows up here, before anything has
  // been inserted.
  if (!Exec(db, "BEGIN IMMEDIATE", e)) {
    error = e.message;
    return false;
  }
  bool ok = true;
  if (record.kind == AnalyticsRecord::Kind::UserProperty) {
    BindText(insertProperty, 1, record.timeUtc);
    BindText(insertProperty, 2, service);
    BindText(insertProperty, 3, record.name);
    if (record.value)
      BindText(insertProperty, 4, *record.value);
    else
      sqlite3_bind_null(insertProperty, 4);
    ok = Step(db, insertProperty, error);
  } else {
    BindText(insertEvent, 1, record.timeUtc);
    BindText(insertEvent, 2, service);
    BindText(insertEvent, 3, record.name);
    ok = Step(db, insertEvent, error);
    // Read before the parameter inserts, as each of them changes the connection's last row id.
    // After a failed event insert the loop does not run, so the id goes unused.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    for (size_t i = 0; ok && i < record.parameters.size(); ++i) {
      const AnalyticsParameter& p = record.parameters[i];
      sqlite3_bind_int64(insertParam, 1, id);
      // Positions count from 0 in the order the caller gave them.
      sqlite3_bind_int64(insertParam, 2, static_cast<sqlite3_int64>(i));
      BindText(insertParam, 3, p.name);
      if (const auto* text = std::get_if<std::string>(&p.value)) {
        BindText(insertParam, 4, "string");
        BindText(insertParam, 5, *text);
      } else if (const auto* whole = std::get_if<int64_t>(&p.value)) {
        BindText(insertParam, 4, "int");
        sqlite3_bind_int64(insertParam, 5, *whole);
      } else {
        BindText(insertParam, 4, "double");
        sqlite3_bind_double(insertParam, 5, std::get<double>(p.value));
      }
      ok = Step(db, insertParam, error);
    }
  }
  if (ok && !Exec(db, "COMMIT", e)) {
    error = e.message;
    ok = false;
  }
  // A failed COMMIT can leave the transaction open too, and the next BEGIN would then fail, so
  // both kinds of failure roll back. The rollback's own error is dropped to keep the first one for
  // the caller.
  if (!ok) {
    SqlError ignored;
    Exec(db, "ROLLBACK", ignored);
  }
  return ok;
}

bool Store::SaveWaiting(std::string& error) {
  if (!db && !StartWriting(error)) return false;
  std::lock_guard hold(writeMutex);
  while (!waiting.empty()) {
    // The record stays in the queue until its commit succeeds, so a failure loses nothing and
    // keeps the order; those saved before it are already gone from the queue and are not written
    // twice.
    if (!Write(waiting.front(), error)) return false;
    waiting.pop_front();
    if (keeper) keeper->NoteWrite();
  }
  return true;
}

void Store::CannotWrite(const std::string& reason) {
  if (warnedUnsaved) return;
  warnedUnsaved = true;
  Log::WarningF("{} {} cannot be written ({}); analytics wait in memory until it can", kLabel, path.string(), reason);
}

void Store::Take(AnalyticsRecord record) {
  // Without a path no store is open, so the record is not kept; Deliver still passes it to the
  // listeners.
  if (path.empty()) return;
  if (waiting.size() >= AnalyticsStore::kMaxWaiting) {
    waiting.pop_front();
    // Warns at the first drop and then once per thousand: the count is tested before it grows, so
    // the messages say 1, 1001, 2001.
    if (dropped++ % 1000 == 0)
      Log::WarningF("{}: {} analytics rows that could not be written were dropped so far", kLabel, dropped);
  }
  waiting.push_back(std::move(record));
  // Taken before the save, which empties the queue, so that the message below can tell how many
  // rows were written.
  const size_t count = waiting.size();
  if (std::string error; !SaveWaiting(error)) {
    CannotWrite(error);
    return;
  }
  // Clearing the flag lets CannotWrite warn again if writing fails anew; until then it stays
  // silent on repeated failures.
  if (warnedUnsaved) {
    Log::InfoF("{} {} can be written again; {} waiting rows are saved", kLabel, path.string(), count);
    warnedUnsaved = false;
  }
}

void Store::CloseFile() noexcept {
  try {
    // The order matters: the keeper finishes while the connection is still open, and the
    // statements are finalized before sqlite3_close, which refuses with SQLITE_BUSY while any
    // remain.
    if (keeper) keeper->Finish();
    for (sqlite3_stmt** st : {&insertEvent, &insertParam, &insertProperty}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (db) {
      if (sqlite3_close(db) != SQLITE_OK)
        Log::ErrorF("{} {}: close failed: {}", kLabel, path.string(), sqlite3_errmsg(db));
      db = nullptr;
    }
    keeper.reset();
  } catch (const std::exception& e) {
    Log::ErrorF("{} {}: closing failed: {}", kLabel, path.string(), e.what());
  }
}

// The executable opens the file; listeners belong to whoever added them (tests, the overlay).
engine::StateRegistrar reset(engine::StateScope::Host, "AnalyticsStore", [] {
  // Called before the lock is taken, since Close locks the same mutex. Close leaves the listeners
  // in place, so they are cleared separately.
  AnalyticsStore::Close();
  std::lock_guard hold(S().lock);
  S().listeners.clear();
});

void Deliver(AnalyticsRecord record) {
  Store& s = S();
  // Listeners are copied under the lock and called after it is released, so one may log an event
  // or remove itself without a deadlock. One removed by another thread in between can therefore
  // still hear this record.
  std::vector<AnalyticsStore::Listener> listeners;
  {
    std::lock_guard hold(s.lock);
    for (const auto& [handle, listener] : s.listeners) listeners.push_back(listener);
    s.Take(record);
  }
  for (const auto& listener : listeners) listener(record);
}

}  // namespace

const char* ServiceName(AnalyticsService service) {
  return service == AnalyticsService::AppsFlyer ? "appsflyer" : "firebase";
}

bool AnalyticsStore::Open(const fs::path& dataDir) {
  // Ends any store opened earlier, and runs before the lock because Close takes it too.
  Close();
  Store& s = S();
  std::lock_guard hold(s.lock);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // The path is still empty at this point, so after this failure records are not queued either.
  if (ec) {
    Log::ErrorF("{}: cannot create the data folder {}: {}; analytics are not kept", kLabel, dataDir.string(),
                ec.message());
    return false;
  }
  s.path = dataDir / kFileName;
  std::string why;
  switch (engine::prefs_detail::LookAtHeader(s.path, why, kApplicationId, kSchemaVersion, "analytics store")) {
    case engine::prefs_detail::HeaderLook::Usable: break;
    case engine::prefs_detail::HeaderLook::Unreadable:
      Log::ErrorF("{} {} cannot be read ({}); analytics wait in memory and the file is left as it is", kLabel,
                  s.path.string(), why);
      // The path stays set, so each later record is queued and tries StartWriting again. The flag
      // marks the failure as already logged and lets Take announce the recovery.
      s.warnedUnsaved = true;
      return false;
    case engine::prefs_detail::HeaderLook::NotOurs: {
      fs::path aside;
      std::string moveError;
      if (!engine::prefs_detail::MoveAside(s.path, aside, moveError)) {
        Log::ErrorF("{} {} cannot be used ({}) nor moved aside ({}); analytics wait in memory", kLabel, s.path.string(),
                    why, moveError);
        s.warnedUnsaved = true;
        return false;
      }
      Log::ErrorF("{} {} cannot be used ({}); moved it to {} and started a fresh store", kLabel, s.path.string(), why,
                  aside.string());
      break;
    }
  }
  if (std::string error; !s.StartWriting(error)) {
    s.CannotWrite(error);
    return false;
  }
  return true;
}

void AnalyticsStore::Close() {
  Store& s = S();
  std::lock_guard hold(s.lock);
  // A last attempt, which may open the file again. It needs the path, so the path is cleared only
  // afterwards; rows that still fail are counted in the log and then discarded.
  if (!s.waiting.empty() && !s.path.empty()) {
    std::string error;
    if (!s.SaveWaiting(error))
      Log::ErrorF("{} {}: {} analytics rows could not be saved ({})", kLabel, s.path.string(), s.waiting.size(), error);
  }
  s.CloseFile();
  s.path.clear();
  s.waiting.clear();
  s.dropped = 0;
  s.warnedUnsaved = false;
}

void AnalyticsStore::LogEvent(AnalyticsService service, std::string_view name,
                              const std::vector<AnalyticsParameter>& parameters) {
  AnalyticsRecord record;
  record.kind = AnalyticsRecord::Kind::Event;
  record.timeUtc = NowUtc();
  record.service = service;
  record.name = Cut(name, kMaxNameBytes, "event name");
  if (parameters.size() > kMaxParameters)
    Log::WarningF("{}: event \"{}\" keeps the first {} of its {} parameters", kLabel, Log::Excerpt(record.name, 60),
                  kMaxParameters, parameters.size());
  for (size_t i = 0; i < parameters.size() && i < kMaxParameters; ++i) {
    AnalyticsParameter p{Cut(parameters[i].name, kMaxNameBytes, "parameter name"), parameters[i].value};
    // Only text is cut; integers and doubles pass unchanged.
    if (auto* text = std::get_if<std::string>(&p.value)) *text = Cut(*text, kMaxTextBytes, "parameter value");
    record.parameters.push_back(std::move(p));
  }
  Deliver(std::move(record));
}

void AnalyticsStore::SetUserProperty(AnalyticsService service, std::string_view name,
                                     std::optional<std::string_view> value) {
  AnalyticsRecord record;
  record.kind = AnalyticsRecord::Kind::UserProperty;
  record.timeUtc = NowUtc();
  record.service = service;
  record.name = Cut(name, kMaxNameBytes, "user property name");
  // No value is stored as NULL, which differs from an empty text.
  if (value) record.value = Cut(*value, kMaxTextBytes, "user property value");
  Deliver(std::move(record));
}

bool AnalyticsStore::isSaving() {
  Store& s = S();
  std::lock_guard hold(s.lock);
  return s.db != nullptr && s.waiting.empty();
}

size_t AnalyticsStore::waitingCount() {
  Store& s = S();
  std::lock_guard hold(s.lock);
  return s.waiting.size();
}

fs::path AnalyticsStore::filePath() {
  Store& s = S();
  std::lock_guard hold(s.lock);
  return s.path;
}

int AnalyticsStore::AddListener(Listener listener) {
  Store& s = S();
  std::lock_guard hold(s.lock);
  // Handles start at 1 and are not reused, even after a reset has cleared the listeners, so
  // removing an old handle erases nothing.
  const int handle = s.nextListener++;
  s.listeners.emplace(handle, std::move(listener));
  return handle;
}

void AnalyticsStore::RemoveListener(int handle) {
  Store& s = S();
  std::lock_guard hold(s.lock);
  s.listeners.erase(handle);
}

}  // namespace platform
