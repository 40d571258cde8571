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
  // scene template. Throws engine::ContentError when the set-up itself is broken (a map template without
  // a LevelMap, a position reference left empty, an enemy template without an Enemy).
  static LevelInfo::Layout ReadLayout(const std::string& sceneTemplate = kSceneTemplate);
  // One record, as the level numbered `number` reads it; throws engine::ContentError at the first broken rule.
  static void CheckRecord(const LevelInfo& info, int number, const LevelInfo::Layout& layout);
  // Every record 1..kRecords: each must exist and pass CheckRecord.
  static void CheckAll();
};
