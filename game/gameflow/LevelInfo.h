#pragma once
#include <string>
#include <vector>

#include "engine/content/Asset.h"

// One level's data record, "_Data/Level{n}".
class LevelInfo : public engine::Asset {
 public:
  int Level = -1;  // the level number; not read by the game
  int Map = -1;    // the normal map, counting from 1
  // Per enemy template index, how many enemies of it to spawn.
  std::vector<int> Enemy;
  int Boss = -1;  // not read by the game
  // Map position indices at which boxes stand; empty when the level has none.
  std::vector<int> Box;
  std::vector<int> Rocket;  // not read by the game
  int TotalEnemy = -1;

  // Copies every field of another record.
  void Init(const LevelInfo& info);

  // The record a level number plays: levels past 200 cycle through records 100..109.
  static int RecordNumber(int level);
  static std::string ResourcePath(int recordNumber);  // "_Data/Level{n}"

  // What a record is checked against: the normal maps' position counts (map number m has
  // mapPositions[m - 1]) and the number of enemy templates.
  struct Layout {
    std::vector<int> mapPositions;
    int enemyTemplates = 0;
  };
  // Throws engine::ContentError naming the record's file and field for the first broken rule of a
  // normal level: a map in range; Enemy counts that are not negative, within the template list and
  // add up to TotalEnemy (at least 1: a level without enemies could never be won); Box indices distinct,
  // on the map, and no more of them than TotalEnemy; TotalEnemy no more than the map's positions.
  void ValidateNormal(const Layout& layout) const;
  // Boss levels read only TotalEnemy; their records carry the boss and no layout of their own.
  void ValidateBoss() const;
  // The file messages name: "resources/_Data/Level12.json".
  std::string FileName() const;
};
