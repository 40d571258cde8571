#pragma once
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Transform.h"
#include "game/combat/PooledObject.h"

// An integer pair (x, y), authored as [x, y].
struct Vector2Int {
  int x = 0;
  int y = 0;
  bool operator==(const Vector2Int&) const = default;
};

template <>
struct engine::FieldCodec<Vector2Int> {
  static void Read(Vector2Int& out, const engine::Json& j, engine::ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
      ctx.Fail("an integer pair [x, y]");
    out = {j[0].get<int>(), j[1].get<int>()};
  }
};

// A pooled scene piece of one level: the stage and its numbered enemy positions. Enemies, boxes and a
// boss stand under the position objects while the map is in play.
class LevelMap : public PooledObject {
 public:
  engine::Ref<engine::Transform> posParent;
  // Index = position index of the level records.
  std::vector<engine::Ref<engine::Transform>> enemyPos;
  // Authoring input for GenEnemyPos: (x, z) on the ground plane.
  std::vector<Vector2Int> enemyCors;
  engine::Ref<engine::Transform> specialPos;

  // Destroys whatever stands on the positions, then goes back to the pool.
  void ReturnToPool() override;

  // Authoring tool, not called by the game: replaces the positions under posParent by one object
  // "EnemyPos{i}" per entry of enemyCors, at world (x, 0, y).
  void GenEnemyPos();
};
