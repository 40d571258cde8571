/*
 * Keeps a pooled map's enemy positions usable from one level to the next. Going back to the pool
 * clears what stands on the positions but leaves the position objects themselves, while
 * GenEnemyPos rebuilds those objects from authored coordinates.
 */
#include "game/gameflow/LevelMap.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<LevelMap>("LevelMap")
      .Required("posParent", &LevelMap::posParent)
      .Field("enemyPos", &LevelMap::enemyPos)
      .Field("enemyCors", &LevelMap::enemyCors)
      .Field("specialPos", &LevelMap::specialPos);
});
}  // namespace

void LevelMap::ReturnToPool() {
  for (const auto& pos : enemyPos) {
    if (!pos) continue;
    for (engine::Transform* child : pos->children()) engine::Object::Destroy(child->gameObject());
  }
  PooledObject::ReturnToPool();
}

void LevelMap::GenEnemyPos() {
  // With no coordinates the existing positions stay as they are.
  if (enemyCors.empty()) return;
  // Out of the hierarchy now, freed at the next flush: the new positions are the only children from here on.
  std::vector<engine::Transform*> old = posParent->children();
  for (engine::Transform* child : old) {
    child->gameObject()->SetActive(false);
    child->SetParent(nullptr);
    engine::Object::Destroy(child->gameObject());
  }
  enemyPos.clear();
  for (size_t i = 0; i < enemyCors.size(); ++i) {
    engine::GameObject* go = engine::GameObject::Create(fmt::format("EnemyPos{}", i), posParent.Get());
    // World coordinates, so an offset on posParent does not shift the positions; the pair's y
    // becomes z: (3, -2) lands at (3, 0, -2).
    go->transform()->SetPosition({static_cast<float>(enemyCors[i].x), 0.0f, static_cast<float>(enemyCors[i].y)});
    enemyPos.emplace_back(go->transform());
  }
}
