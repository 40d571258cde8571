#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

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
class KeyValueStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  // A background checkpoint follows this many writes, or a short while after the last one.
  static constexpr int kCheckpointAfterWrites = 64;
  // The log is started over (and cut back) once it holds this many frames, about one per write.
  static constexpr int kRestartLogFrames = 1000;

  // The process-wide store that the game's static helpers use.
  static KeyValueStore& Instance();
  // Opens (or creates) the store in dataDir. A file that cannot be opened or read, is corrupt or is
  // not ours is moved aside under a time-stamped name (never deleted), the error is logged and a
  // fresh store starts. Returns false when no file could be used at all (the store then stays in
  // memory, and says why in the log).
  static bool Open(const std::filesystem::path& dataDir);
  // Finishes the background work (a last checkpoint), closes the file and leaves an empty
  // in-memory store.
  static void Close();

  bool IsPersistent() const { return _db != nullptr; }
  const std::filesystem::path& FilePath() const { return _path; }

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

  // Background upkeep since Open(), for diagnostics and benchmarks: checkpoint rounds (each copies
  // the log into the file as far as it was written when the round began) and starts of a new log.
  struct Upkeep {
    int checkpoints = 0;
    int logRestarts = 0;
  };
  Upkeep UpkeepDone() const;

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

 private:
  class Keeper;
  using Value = std::variant<int, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  enum class OpenResult { Opened, BadFile, Unavailable };

  KeyValueStore();
  ~KeyValueStore();

  OpenResult OpenFile(const std::filesystem::path& path, std::string& error);
  bool Load(std::string& error);
  void CloseFile();
  void Put(std::string_view key, Value value);
  bool Step(sqlite3_stmt* statement, std::string_view what, std::string_view key);

  Cache _cache;
  std::filesystem::path _path;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
  // Held by every write of the main connection, and by the background thread while it starts the
  // log over, so that neither meets the other inside SQLite.
  std::mutex _writeMutex;
  std::unique_ptr<Keeper> _keeper;
};

}  // namespace engine
