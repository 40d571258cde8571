#include "game/combat/PooledObject.h"

#include <stdexcept>
#include <unordered_map>

#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"
#include "engine/core/ProcessState.h"
#include "game/combat/ObjectPool.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<PooledObject>("PooledObject"); });

// Each template's own pool. A live pool holds its template, so a key cannot be reused by another
// template while its entry reads as alive; a dead entry is replaced on the next request.
std::unordered_map<const engine::Template*, engine::Ref<ObjectPool>>& TemplatePools() {
  static std::unordered_map<const engine::Template*, engine::Ref<ObjectPool>> pools;
  return pools;
}
// The pools go with the run's scenes, and their templates with the run's resource cache.
engine::StateRegistrar resetPools(engine::StateScope::Run, "PooledObject pools", [] { TemplatePools().clear(); });
}  // namespace

ObjectPool* PooledObject::InitPool(const std::shared_ptr<engine::Template>& prefab, int count) {
  ObjectPool* pool = ObjectPool::InitPool(prefab, count);
  TemplatePools()[prefab.get()] = pool;
  return pool;
}

ObjectPool* PooledObject::PoolOf(const engine::Template& prefab) {
  auto& pools = TemplatePools();
  auto it = pools.find(&prefab);
  if (it == pools.end()) return nullptr;
  ObjectPool* pool = it->second.Get();
  if (!pool || pool->isDestroyRequested() || pool->gameObject()->isDestroyRequested()) return nullptr;
  return pool;
}

PooledObject* PooledObject::TakeFromPool(const std::shared_ptr<engine::Template>& prefab) {
  if (!prefab) throw std::invalid_argument("PooledObject::GetPooledInstance: no template");
  ObjectPool* pool = PoolOf(*prefab);
  if (!pool) {
    auto& pools = TemplatePools();
    std::erase_if(pools, [](const auto& entry) { return !entry.second; });
    pool = ObjectPool::GetPool(prefab);
    pools[prefab.get()] = pool;
  }
  return pool->GetObject();
}

void PooledObject::FailType(PooledObject* c, const std::type_info& wanted) {
  std::string file = "a pooled template";
  if (ObjectPool* p = c->pool.Get(); p && p->prefab) file = "resources/" + p->prefab->path() + ".json";
  std::string want = engine::Registry::NameOf(std::type_index(wanted));
  std::string have = c->typeName();
  c->ReturnToPool();
  throw engine::ContentError(file, "/root/components",
                             "expected a " + (want.empty() ? std::string("component of the requested type") : want) +
                                 " on the template's root (found " + (have.empty() ? "another pooled type" : have) +
                                 ")");
}

void PooledObject::ReturnToPool() {
  ObjectPool* p = pool.Get();
  if (!p || p->isDestroyRequested() || p->gameObject()->isDestroyRequested()) return;
  p->AddObject(this);
}
