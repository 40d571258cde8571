#pragma once
#include <string>

#include "game/gameflow/LevelInfo.h"

// The content check of the level records "_Data/Level1".."_Data/Level200" against the level map set-up
// of the main scene (its map templates and enemy templates), registered as "level records".
class LevelRecordChecker {
 public:
  LevelRecordChecker() = delete;

  static constexpr const char* kSceneTemplate = "Scene/LevelMap";
  static constexpr int kRecords = 200;
  static constexpr int kBossEvery = 5;

  // The maps' position counts and the number of enemy templates, read from the LevelMapManager of a
  // scene template (its authored fields, without building anything, so that it can run wherever a
  // record loads). Throws engine::ContentError when the set-up itself is broken (a map template without
  // a LevelMap, a position reference left empty, a template that does not load).
  static LevelInfo::Layout ReadLayout(const std::string& sceneTemplate = kSceneTemplate);
  // Every enemy template of that set-up has an Enemy component (on its root or below it).
  static void CheckEnemyTemplates(const std::string& sceneTemplate = kSceneTemplate);
  // The check of a record as it loads, in the game as in the content check: a record "_Data/Level{n}"
  // must pass CheckRecord as level n against the level map set-up, so the game refuses at load every
  // record the check refuses. A record at another path is not a level record and passes.
  static void CheckOnLoad(const LevelInfo& info);
  // One record, as the level numbered `number` reads it; throws engine::ContentError at the first broken rule.
  static void CheckRecord(const LevelInfo& info, int number, const LevelInfo::Layout& layout);
  // The set-up, then every record 1..kRecords: each must exist and pass CheckRecord.
  static void CheckAll();
};
