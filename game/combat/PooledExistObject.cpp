/*
 * Hands a pooled copy back to the pool that its reference names.
 */
#include "game/combat/PooledExistObject.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<PooledExistObject>("PooledExistObject")
      .Field("pool", &PooledExistObject::pool)
      .Field("sample", &PooledExistObject::sample);
});
}  // namespace

void PooledExistObject::ReturnToPoolAndRemoveFromActiveObject() {
  ExistObjectPool* p = pool.Get();
  // A pool marked for destruction is treated like none, so no copy is queued in it.
  if (!p || p->isDestroyRequested() || p->gameObject()->isDestroyRequested()) return;
  p->AddObject(this);
}
