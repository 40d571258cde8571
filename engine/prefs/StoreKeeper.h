#pragma once
// The key-value store's SQLite helpers and its background upkeep; only the store uses them.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/prefs/KeyValueStore.h"

namespace engine::prefs_detail {

// Marks the file as ours, so a foreign database in its place is moved aside rather than written into.
constexpr int kApplicationId = 0x44524D4C;  // "DRML"
constexpr int kSchemaVersion = 1;
// Only other processes can make a connection of ours wait (two copies of the game on one folder).
constexpr int kBusyTimeoutMs = 5000;

// A failed SQLite call: its extended result code and message.
struct SqlError {
  int code = SQLITE_OK;
  std::string message;
};

SqlError ErrorOf(sqlite3* db, int code);
// Runs one statement to its end, keeping the first column of its first row as text.
bool Query(sqlite3* db, const char* sql, std::string& firstValue, SqlError& error);
bool Exec(sqlite3* db, const std::string& sql, SqlError& error);

// What the upkeep needs to know of the file it keeps: the key-value store's by default; another
// store of the same kind (the analytics store) gives its own.
struct KeeperConfig {
  // Names the file in warnings.
  std::string label = "Key-value store";
  // A read that opens a read transaction on the file's data.
  std::string pinQuery = "SELECT 1 FROM kv LIMIT 1;";
  // A write that leaves the stored data as it is, to start a new log.
  std::string idleWrite = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
  int checkpointAfterWrites = KeyValueStore::kCheckpointAfterWrites;
  int restartLogFrames = KeyValueStore::kRestartLogFrames;
};

// Background upkeep of the log: checkpoints, the pinning read transaction and starting the log
// over. Its connections live and die on its own thread; the connection that checkpoints closes
// last, so SQLite's last checkpoint and removal of the log happen here too.
class StoreKeeper {
 public:
  StoreKeeper(std::filesystem::path path, std::mutex& writeMutex, KeeperConfig config = {});
  // After the main connection has closed: this thread's connection is the last one, so closing it
  // makes SQLite's final checkpoint and removes the log. Never throws.
  ~StoreKeeper();
  StoreKeeper(const StoreKeeper&) = delete;
  StoreKeeper& operator=(const StoreKeeper&) = delete;

  // Ends the rounds (one in progress finishes first) before the main connection closes: a round
  // running into that close would find the file locked.
  void Finish() noexcept;
  void NoteWrite();
  KeyValueStore::Upkeep done() const { return {_rounds.load(), _restarts.load()}; }

 private:
  void Run();
  bool Connect();
  void Disconnect();
  bool Pin(int slot);
  void Unpin();
  void MovePin();
  bool Checkpoint(int& logFrames, int& copied);
  void Round();
  void StartLogOver();
  void Warn(std::string_view what, const SqlError& error);

  const std::filesystem::path _path;
  std::mutex& _writeMutex;
  const KeeperConfig _config;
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

}  // namespace engine::prefs_detail
