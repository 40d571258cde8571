/*
 * Holds one level's record, maps level numbers to records and checks a record against the maps and
 * enemy templates there are. RecordNumber picks the record, ResourcePath gives the path it loads
 * from, and both validators name the record in their errors through FileName. A validator throws
 * at the first broken rule, so the later checks of ValidateNormal can lean on the earlier ones.
 */
#include "game/gameflow/LevelInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterAsset<LevelInfo>("LevelInfo")
      .Field("Level", &LevelInfo::Level)
      .Field("Map", &LevelInfo::Map)
      .Field("Enemy", &LevelInfo::Enemy)
      .Field("Boss", &LevelInfo::Boss)
      .Field("Box", &LevelInfo::Box)
      .Field("Rocket", &LevelInfo::Rocket)
      .Field("TotalEnemy", &LevelInfo::TotalEnemy);
});
}  // namespace

void LevelInfo::Init(const LevelInfo& info) {
  Level = info.Level;
  Map = info.Map;
  Enemy = info.Enemy;
  Boss = info.Boss;
  Box = info.Box;
  Rocket = info.Rocket;
  TotalEnemy = info.TotalEnemy;
}

// Up to 200 a level is its own record. Past that the last digit picks it: 207 gives 7 + 100 = 107,
// and 210 gives 100.
int LevelInfo::RecordNumber(int level) { return level >= 201 ? level % 10 + 100 : level; }

std::string LevelInfo::ResourcePath(int recordNumber) { return fmt::format("_Data/Level{}", recordNumber); }

std::string LevelInfo::FileName() const {
  return path().empty() ? std::string("a level record") : "resources/" + path() + ".json";
}

void LevelInfo::ValidateNormal(const Layout& layout) const {
  const auto fail = [&](const std::string& pointer, const std::string& what) {
    throw engine::ContentError(FileName(), pointer, "expected " + what);
  };
  const int maps = static_cast<int>(layout.mapPositions.size());
  if (Map < 1 || Map > maps) fail("/Map", fmt::format("a normal map number in 1..{} (found {})", maps, Map));
  // The index is in range only because the check above has already thrown for a Map outside
  // 1..maps.
  const int positions = layout.mapPositions[static_cast<size_t>(Map - 1)];

  if (static_cast<int>(Enemy.size()) > layout.enemyTemplates)
    fail("/Enemy",
         fmt::format("at most {} entries, one per enemy template (found {})", layout.enemyTemplates, Enemy.size()));
  for (size_t i = 0; i < Enemy.size(); ++i)
    if (Enemy[i] < 0) fail(fmt::format("/Enemy/{}", i), fmt::format("a count of 0 or more (found {})", Enemy[i]));
  if (TotalEnemy < 1) fail("/TotalEnemy", fmt::format("at least one enemy (found {})", TotalEnemy));
  const int sum = std::accumulate(Enemy.begin(), Enemy.end(), 0);
  // Counts of [2, 0, 3] need a TotalEnemy of exactly 5.
  if (sum != TotalEnemy)
    fail("/Enemy", fmt::format("counts that add up to TotalEnemy {} (they add up to {})", TotalEnemy, sum));
  if (TotalEnemy > positions)
    fail("/TotalEnemy",
         fmt::format("no more enemies than map {} has positions ({}; found {})", Map, positions, TotalEnemy));

  // Box positions head the list that enemies are spawned along, so with more boxes than enemies
  // some box position would get no enemy.
  if (static_cast<int>(Box.size()) > TotalEnemy)
    fail("/Box", fmt::format("no more boxes than TotalEnemy {} (found {})", TotalEnemy, Box.size()));
  for (size_t i = 0; i < Box.size(); ++i) {
    const int v = Box[i];
    if (v < 0 || v >= positions)
      fail(fmt::format("/Box/{}", i),
           fmt::format("a position index of map {} in 0..{} (found {})", Map, positions - 1, v));
    // Looks only at the entries before this one, so the error names the repeat and not the first
    // use: [3, 5, 3] fails at /Box/2.
    if (std::find(Box.begin(), Box.begin() + static_cast<std::ptrdiff_t>(i), v) !=
        Box.begin() + static_cast<std::ptrdiff_t>(i))
      fail(fmt::format("/Box/{}", i), fmt::format("each box position once (position {} is listed twice)", v));
  }
}

// Map is not checked, because a boss level is built on the boss map whatever the record says.
void LevelInfo::ValidateBoss() const {
  const auto fail = [&](const std::string& pointer, const std::string& what) {
    throw engine::ContentError(FileName(), pointer, "expected " + what);
  };
  if (TotalEnemy < 1) fail("/TotalEnemy", fmt::format("at least one enemy (the boss; found {})", TotalEnemy));
  if (!Enemy.empty()) fail("/Enemy", "no enemy counts on a boss level (the boss map holds the boss only)");
  if (!Box.empty()) fail("/Box", "no boxes on a boss level");
}
