/*
 * Lends out copies of a template and queues them again on return. GetPool makes an empty pool and
 * InitPool also fills it; GetObject takes from the front of the queue and falls back to MakeCopy,
 * while AddObject switches a copy off and puts it at the back. The queue does not track copies
 * that are out; each carries a pool reference instead.
 */
#include "game/combat/ObjectPool.h"

#include <stdexcept>

#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "game/combat/PooledObject.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<ObjectPool>("ObjectPool").Field("prefab", &ObjectPool::prefab); });

// An object marked for destruction may still be reached through its reference, so the marks are
// checked as well as null.
bool IsGone(const PooledObject* p) { return !p || p->isDestroyRequested() || p->gameObject()->isDestroyRequested(); }
}  // namespace

void ObjectPool::Awake() { cachedTransform = transform(); }

std::string ObjectPool::TemplateName(const engine::Template& t) {
  const auto& root = t.root();
  if (root.is_object()) {
    auto it = root.find("name");
    if (it != root.end() && it->is_string()) return it->get<std::string>();
  }
  const std::string& path = t.path();
  // Takes the last path segment: a/b/Ship gives Ship. Without a slash find_last_of returns npos,
  // and npos + 1 wraps to 0, so the whole path is used.
  return path.substr(path.find_last_of('/') + 1);
}

ObjectPool* ObjectPool::GetPool(const std::shared_ptr<engine::Template>& prefab) {
  if (!prefab) throw std::invalid_argument("ObjectPool::GetPool: no template");
  engine::GameObject* go = engine::GameObject::Create(TemplateName(*prefab) + " Pool");
  auto* pool = go->AddComponent<ObjectPool>();
  pool->prefab = prefab;
  // Set here too: inside a creation batch the component's own creation hook runs later.
  pool->cachedTransform = go->transform();
  return pool;
}

ObjectPool* ObjectPool::InitPool(const std::shared_ptr<engine::Template>& prefab, int count) {
  ObjectPool* pool = GetPool(prefab);
  for (int i = 0; i < count; ++i) {
    PooledObject* copy = pool->MakeCopy();
    copy->pool = pool;
    pool->AddObject(copy);
  }
  return pool;
}

PooledObject* ObjectPool::MakeCopy() {
  if (!prefab) throw std::logic_error("ObjectPool \"" + name() + "\" has no template");
  engine::GameObject* go = engine::Instantiate(*prefab, cachedTransform.Get());
  auto* copy = go->GetComponent<PooledObject>();
  if (!copy) {
    // The copy has already been created under the pool, so it is removed before the throw.
    engine::Object::Destroy(go);
    throw engine::ContentError("resources/" + prefab->path() + ".json", "/root/components",
                               "expected a pooled component (PooledObject or a type derived from it) on the "
                               "template's root object");
  }
  return copy;
}

PooledObject* ObjectPool::GetObject() {
  PooledObject* copy = nullptr;
  while (!copy && !availableObjects.empty()) {
    engine::Ref<PooledObject> next = availableObjects.front();
    availableObjects.pop_front();
    // Copies are never destroyed by the pool, but a level may destroy one it holds; skip those.
    if (IsGone(next.Get())) continue;
    // Can happen when a copy was returned twice: with A queued twice, the first request activates
    // A and the second meets it active. That entry is dropped from the queue, and a new copy is
    // served.
    if (next->isActiveAndEnabled()) {
      copy = MakeCopy();
    } else {
      copy = next.Get();
      copy->gameObject()->SetActive(true);
    }
  }
  if (!copy) copy = MakeCopy();
  copy->transform()->SetParent(cachedTransform.Get(), false);
  copy->pool = this;
  return copy;
}

void ObjectPool::AddObject(PooledObject* obj) {
  if (!obj) return;
  obj->gameObject()->SetActive(false);
  obj->transform()->SetParent(cachedTransform.Get(), true);
  availableObjects.emplace_back(obj);
}
