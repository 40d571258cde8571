/*
 * Hands out copies of a template and takes them back, moving them between an idle queue and a list
 * of those in use. Take reuses the oldest idle copy or builds one, and marks it with its pool and
 * sample; AddObject makes it idle again. Both lists hold references that can outlive their
 * objects, so Take and ResetPool cope with entries that are gone.
 */
#include "game/combat/ExistObjectPool.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<ExistObjectPool>("ExistObjectPool"); });

// Also true while a destroy is only requested: such a copy still exists but must not be handed out
// again.
bool IsGone(const PooledExistObject* p) {
  return !p || p->isDestroyRequested() || p->gameObject()->isDestroyRequested();
}
}  // namespace

PooledExistObject* ExistObjectPool::MakeCopy(const std::shared_ptr<engine::Template>& poolSamle) {
  if (!poolSamle) throw std::invalid_argument("ExistObjectPool::GetObject: no sample template");
  engine::GameObject* go = engine::Instantiate(*poolSamle, transform());
  auto* copy = go->GetComponent<PooledExistObject>();
  if (!copy) {
    engine::Object::Destroy(go);
    throw engine::ContentError("resources/" + poolSamle->path() + ".json", "/root/components",
                               "expected a PooledExistObject (or a type derived from it) on the template's root");
  }
  return copy;
}

PooledExistObject* ExistObjectPool::Take(const std::shared_ptr<engine::Template>& poolSamle) {
  PooledExistObject* copy = nullptr;
  while (!copy && !availableObjects.empty()) {
    engine::Ref<PooledExistObject> next = availableObjects.front();
    availableObjects.pop_front();
    if (IsGone(next.Get())) continue;
    // AddObject does not look for duplicates, so a copy can be queued twice. Once the first entry
    // has gone out, the second finds the copy active, and a new one is built instead of sharing
    // it.
    if (next->isActiveAndEnabled()) {
      copy = MakeCopy(poolSamle);
    } else {
      copy = next.Get();
      copy->gameObject()->SetActive(true);
    }
  }
  if (!copy) copy = MakeCopy(poolSamle);
  copy->pool = this;
  copy->sample = poolSamle;
  activeObjects.emplace_back(copy);
  return copy;
}

void ExistObjectPool::AddObject(PooledExistObject* obj) {
  if (!obj) return;
  obj->gameObject()->SetActive(false);
  availableObjects.emplace_back(obj);
  auto it = std::find_if(activeObjects.begin(), activeObjects.end(),
                         [obj](const engine::Ref<PooledExistObject>& r) { return r.Get() == obj; });
  if (it != activeObjects.end()) activeObjects.erase(it);
}

void ExistObjectPool::ResetPool() {
  while (!activeObjects.empty()) {
    // Held by value, because AddObject erases from this list and would invalidate a reference to
    // its front.
    engine::Ref<PooledExistObject> first = activeObjects.front();
    if (first) first->ReturnToPoolAndRemoveFromActiveObject();
    // A copy that cannot come back here (destroyed, or handed to another pool meanwhile) would otherwise
    // stay first for ever.
    if (!activeObjects.empty() && activeObjects.front() == first) activeObjects.erase(activeObjects.begin());
  }
  activeObjects.clear();
}

void ExistObjectPool::FailType(PooledExistObject* c, const std::type_info& wanted) {
  std::string want = engine::Registry::NameOf(std::type_index(wanted));
  std::string file = c->sample ? "resources/" + c->sample->path() + ".json" : std::string("a sample template");
  // Take has already activated and listed the copy, so it is made idle again before the throw.
  AddObject(c);
  throw engine::ContentError(file, "/root/components",
                             "expected a " + (want.empty() ? std::string("component of the requested type") : want) +
                                 " on the template's root");
}
