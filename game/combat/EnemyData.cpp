/*
 * Registers the EnemyData asset type so that content files can fill its colour and face texture
 * lists by name.
 */
#include "game/combat/EnemyData.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterAsset<EnemyData>("EnemyData")
      .Field("_colors", &EnemyData::_colors)
      .Field("DeadFacesList", &EnemyData::DeadFacesList)
      .Field("NormalFacesList", &EnemyData::NormalFacesList);
});
}  // namespace
