/*
 * Picks one of three heads at random and, on each LateUpdate, turns its own object to the aim if
 * one is set. The head's colour is returned to the caller, not applied here.
 */
#include "game/combat/NewHeadEnemy.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<NewHeadEnemy>("NewHeadEnemy")
      .Field("newHeads", &NewHeadEnemy::newHeads)
      .Field("newHeadMeshes", &NewHeadEnemy::newHeadMeshes)
      .Field("newMeshColor", &NewHeadEnemy::newMeshColor)
      .Field("aimTrans", &NewHeadEnemy::aimTrans);
});
}  // namespace

engine::Color NewHeadEnemy::RandomHead() {
  const int a = engine::Random::Range(0, kHeadCount);
  if (static_cast<int>(newHeads.size()) < kHeadCount || static_cast<int>(newMeshColor.size()) < kHeadCount) {
    engine::Log::ErrorF("NewHeadEnemy on '{}' needs {} heads and {} colours (has {} and {})", name(), kHeadCount,
                        kHeadCount, newHeads.size(), newMeshColor.size());
    return engine::Color::White();
  }
  // Index a picks both head and colour: for a = 1, newHeads[1] is shown and newMeshColor[1]
  // returned. Heads past the third are hidden on each call, since a is at most 2.
  for (size_t i = 0; i < newHeads.size(); ++i)
    if (engine::GameObject* head = newHeads[i].Get()) head->SetActive(static_cast<int>(i) == a);
  return newMeshColor[static_cast<size_t>(a)];
}

void NewHeadEnemy::LateUpdate() {
  if (engine::Transform* aim = aimTrans.Get()) transform()->LookAt(aim->position());
}
