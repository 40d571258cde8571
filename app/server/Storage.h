#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What drumlin-server keeps, behind one interface: SQLite on one machine today, a networked
// database for a deployment that outgrows it. Every operation is one transaction; once it returns,
// what it wrote survives a kill of the process. Safe to call from the server's worker threads.
namespace server {

// A registration as the client sends it (already checked).
struct NewPlayer {
  std::string game;  // the "pn" header: the package identifier of the game
  std::optional<std::string> advertisingId;
  std::optional<std::string> name;
  std::string dModel, dName, dIdentifier, dOs, dLanguage, afid;
  int64_t dCpuCount = 0;
  int64_t dMemory = 0;
};

struct Player {
  int64_t id = 0;
  std::string name;
  std::string deviceId;
};

struct ScoreEntry {
  int64_t playerId = 0;
  std::string name;
  std::optional<int64_t> clazz;
  int64_t score = 0;
  std::string metadata;  // JSON object text
};

class Storage {
 public:
  virtual ~Storage() = default;
  // A new player with an id never given before (ids only grow, even past deleted rows). A player
  // without a name gets "Player<id>".
  virtual Player RegisterPlayer(const NewPlayer& player) = 0;
  virtual std::optional<Player> FindPlayer(const std::string& game, int64_t id) = 0;
  // False when the game has no such player.
  virtual bool RenamePlayer(const std::string& game, int64_t id, const std::string& name) = 0;
  // The board's entries of one period ("lifetime", "2026-12", "w2921"), best score first; with a
  // class, only that class's.
  virtual std::vector<ScoreEntry> Scores(const std::string& game, const std::string& board, const std::string& period,
                                         std::optional<int64_t> clazz) = 0;
  // Adds `score` to the player's entry in each period (created at 0), or sets it (`replace`).
  // Metadata, when given, replaces the entry's.
  virtual void WriteScore(const std::string& game, const std::string& board, const std::vector<std::string>& periods,
                          int64_t playerId, std::optional<int64_t> clazz, int64_t score, bool replace,
                          const std::optional<std::string>& metadata) = 0;
  virtual int64_t PlayerCount() = 0;
};

// The SQLite store in `file` (created with its folder's permission when absent). Throws
// std::runtime_error naming the file when it cannot be opened or is not ours.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& file);

}  // namespace server
