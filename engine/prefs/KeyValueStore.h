#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace prefs_detail {
class StoreKeeper;
}

// The kinds of value a key can hold; a key holds one kind at a time.
enum class ValueKind { Int, Float, String };

// The persistent key-value store: int, float and string values by key.
//
// One SQLite file, "prefs.sqlite3" in the data folder, in write-ahead-log mode. What a write that
// has returned is guaranteed:
// - It survives the process crashing or being killed (SIGKILL included). Each write is its own
//   transaction, and a commit is a write() of its log frame into the kernel, which keeps it after
//   the process is gone; the next open replays the log.
// - The main thread never flushes to disk. synchronous=NORMAL makes commits sync-free; the two
//   places where SQLite would still sync in the writing thread are kept off it: checkpoints run on
//   a background thread with a connection of its own (automatic ones are off), and the sync of a
//   new log header when a writer starts the log over is avoided by a read transaction that the
//   background thread keeps open on the log, which stops writers from starting it over. The
//   background thread starts the log over itself once it passes kRestartLogFrames, at a moment
//   when no writes come in; a write that arrives in those few milliseconds waits for it. Only a
//   long unbroken run of writes (thousands) makes it start the log over while they go on, and then
//   one of them waits.
// - Power loss or an OS crash can lose the writes of the last few seconds, those the background
//   checkpoint has not synced yet, but leaves the file consistent (SQLite's NORMAL guarantee).
// Open() itself may sync, once, when it starts a new log; it runs at start-up.
//
// Reads come from an in-memory copy of the table, so they never touch the disk. Until Open()
// succeeds (or after Close()) the store lives in memory only. The store is for the main thread;
// only its background upkeep runs elsewhere.
//
// A file that cannot be read is not one that cannot be written. Only a file whose content is at
// fault (damaged, not a database, another program's, a table of another layout) is moved aside,
// byte for byte as it was. A store that reads but cannot be written (a full disk, a read-only file
// or folder) keeps its values: the game plays on them, a warning says once that progress is not
// being saved, and every later write tries again, saving everything that waits once one succeeds
// (Close() makes a last try). A file that cannot be read for lack of permission is left as it is,
// and the store runs in memory only.
class KeyValueStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  // A background checkpoint follows this many writes, or a short while after the last one.
  static constexpr int kCheckpointAfterWrites = 64;
  // The log is started over (and cut back) once it holds this many frames, about one per write.
  static constexpr int kRestartLogFrames = 1000;

  // The process-wide store that the game's static helpers use.
  static KeyValueStore& Instance();
  // Opens (or creates) the store in dataDir. A file that is corrupt or not ours is moved aside under a
  // time-stamped name (never deleted), the error is logged and a fresh store starts; a file that
  // reads but cannot be written is kept and played on (see above). Returns false when no file could
  // be used at all (the store then stays in memory, and says why in the log).
  static bool Open(const std::filesystem::path& dataDir);
  // Tries once more to save what waits, finishes the background work (a last checkpoint), closes the
  // file and leaves an empty in-memory store.
  static void Close();

  // The store has a file: its values came from it, and writes go to it (once they can).
  bool isPersistent() const { return !_path.empty(); }
  // Every change so far is on disk.
  bool isSaving() const { return _db != nullptr && _unsaved.empty() && !_unsavedDeleteAll; }
  // Changes (writes and deletes by key) that wait to be saved.
  size_t unsavedCount() const { return _unsaved.size() + (_unsavedDeleteAll ? 1 : 0); }
  const std::filesystem::path& filePath() const { return _path; }

  // True the first time a reader makes this report on the value of `key` (of the wrong kind, say)
  // since the key was last written or the store opened: a bad value read again and again is
  // reported once.
  bool FirstReportOf(std::string_view key, std::string_view report);

  // Reading a key that holds another kind answers the default.
  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;
  // The kind the key holds, or nothing when it is absent.
  std::optional<ValueKind> KindOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every key the store holds, in byte order (the developer overlay lists them).
  std::vector<std::string> Keys() const;

  // Background upkeep since Open(), for diagnostics and benchmarks: checkpoint rounds (each copies
  // the log into the file as far as it was written when the round began) and starts of a new log.
  struct Upkeep {
    int checkpoints = 0;
    int logRestarts = 0;
  };
  Upkeep upkeepDone() const;

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

 private:
  using Value = std::variant<int, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  enum class ReadResult { Read, BadFile, Unreadable };

  KeyValueStore();
  ~KeyValueStore();

  void Reset();
  ReadResult ReadFile(const std::filesystem::path& path, std::string& error);
  ReadResult ReadWith(sqlite3* db, std::string& error);
  bool Load(std::string& error, int& code);
  bool StartWriting(std::string& error);
  bool SaveWaiting(std::string& error);
  void Change(std::string_view key, std::optional<Value> value);
  void CannotWrite(const std::string& reason);
  void CloseFile() noexcept;
  bool Step(sqlite3_stmt* statement, std::string_view key, std::string& error);

  Cache _cache;
  std::filesystem::path _path;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
  // Read from the file, not yet written to (the file held no table).
  bool _fresh = false;
  // Changes the file has not taken yet, by key (nothing: deleted), after a delete of every key.
  std::map<std::string, std::optional<Value>, std::less<>> _unsaved;
  bool _unsavedDeleteAll = false;
  bool _warnedUnsaved = false;
  std::unordered_map<std::string, std::vector<std::string>, KeyHash, std::equal_to<>> _reported;
  // Held by every write of the main connection, and by the background thread while it starts the
  // log over, so that neither meets the other inside SQLite.
  std::mutex _writeMutex;
  std::unique_ptr<prefs_detail::StoreKeeper> _keeper;
};

}  // namespace engine
