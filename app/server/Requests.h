#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/server/Storage.h"

// The checks of everything a client sends drumlin-server: a request that fails one is answered with
// a 4xx and a JSON error, and nothing is stored. Pure functions of the text, so the fuzz harness
// drives them as the routes do.
namespace server {

struct BadRequest {
  int status = 400;
  std::string error;
};

template <class T>
using Checked = std::variant<T, BadRequest>;

constexpr size_t kMaximumBodyBytes = 64 * 1024;
constexpr size_t kMaximumTextBytes = 256;
constexpr size_t kMaximumNameBytes = 32;
constexpr size_t kMaximumMetadataBytes = 4096;

struct Rename {
  int64_t playerId = 0;
  std::string name;
};

struct ScoreWrite {
  int64_t playerId = 0;
  int64_t score = 0;
  std::optional<int64_t> clazz;
  std::optional<std::string> metadata;  // a JSON object, as compact text
};

// POST /v3/games/players. `game` is the "pn" header.
Checked<NewPlayer> ParseRegistration(std::string_view body, const std::string& game);
// POST /v3/games/players/name.
Checked<Rename> ParseRename(std::string_view body);
// POST /v3/games/leaderboards/{id}/add and /update.
Checked<ScoreWrite> ParseScoreWrite(std::string_view body);
// A query's decimal integer in [min, max]; "name" is for the error.
Checked<int64_t> ParseQueryInteger(const std::string& name, const std::string& text, int64_t min, int64_t max);
// A "pn" header: a package identifier ("com.example.game").
bool IsPackageIdentifier(std::string_view text);
// A leaderboard id in a path: letters, digits, '_', '-' and '.', 1 to 64 of them.
bool IsBoardId(std::string_view text);

}  // namespace server
