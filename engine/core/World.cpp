/*
 * Runs the hooks of components from creation to destruction and keeps the lists behind the update
 * passes. New or newly activated components go through RunCreation, which wakes and enables them;
 * Enable queues a behaviour's first start, and RunStarts then puts it on its lists. Hooks may
 * create, disable or destroy objects midway, so list entries become holes instead of being erased,
 * and held LifeBlocks tell whether an object still exists. RequestDestroy only queues;
 * FlushDestroyed frees through DestroyNow or DestroyComponentNow.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// The position here is the list number used in _lists, _iterating and a behaviour's _slots: 0
// update, 1 late update, 2 fixed update.
constexpr uint32_t kListBits[3] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate};
}

World& World::Get() {
  static World world;
  return world;
}

// Batches nest, and only the outermost end runs the hooks. The collected components are swapped
// out first, so what a hook attaches gets its own creation pass and does not grow the vector being
// walked.
void World::EndBatch() {
  if (--_batchDepth > 0) return;
  _batchDepth = 0;
  std::vector<Component*> created;
  created.swap(_batchCreated);
  RunCreation(created);
}

// An exception must not leave this noexcept function, so a hook's error is logged here instead of
// reaching the caller.
void World::AbandonBatch() noexcept {
  try {
    EndBatch();
  } catch (const std::exception& e) {
    Log::ErrorF("A creation hook failed as its batch was abandoned: {}", e.what());
  } catch (...) {
    Log::Error("A creation hook failed as its batch was abandoned");
  }
}

void World::ComponentAttached(Component* c) {
  if (inBatch()) {
    _batchCreated.push_back(c);
    return;
  }
  if (!c->gameObject()->activeInHierarchy()) return;  // created on first activation
  auto one = _componentScratch.Acquire();
  one.items.push_back(c);
  RunCreation(one.items);
}

// Every creation hook first, then every enable hook; a component whose object was deactivated or
// destroyed by an earlier hook is skipped.
void World::RunCreation(std::vector<Component*>& created) {
  auto lease = _lifeScratch.Acquire();
  std::vector<LifeBlock*>& lives = lease.items;
  // Let go of the lives however the hooks end, a hook's error included.
  struct Release {
    World& world;
    std::vector<LifeBlock*>& lives;
    ~Release() {
      for (LifeBlock* l : lives) world.DropLife(l);
    }
  } release{*this, lives};
  lives.reserve(created.size());
  for (Component* c : created) {
    lives.push_back(c->life());
    // The hold keeps the LifeBlock readable after its component is gone; a null object then marks
    // created[i] as a dangling pointer that must not be touched.
    HoldLife(c->life());
  }
  for (size_t i = 0; i < created.size(); ++i) {
    if (!lives[i]->object) continue;
    Component* c = created[i];
    if (c->_awoken || !c->gameObject()->activeInHierarchy()) continue;
    // Set before the hook, so Awake runs at most once even if the hook throws or the component is
    // listed twice.
    c->_awoken = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->Awake();
  }
  for (size_t i = 0; i < created.size(); ++i) {
    if (!lives[i]->object) continue;
    auto* b = dynamic_cast<Behaviour*>(created[i]);
    if (b && b->_awoken && !b->_enabledState && b->_enabled && b->gameObject()->activeInHierarchy() &&
        !b->isDestroyRequested())
      Enable(b);
  }
}

// The block goes with its last hold, but only once the object is gone too; a living object still
// needs it.
void World::DropLife(LifeBlock* life) {
  if (--life->weakCount == 0 && life->object == nullptr) delete life;
}

void World::CollectActive(GameObject* go, std::vector<GameObject*>& out) {
  // An inactive object hides its whole subtree, so children with their own flag set are not
  // collected either.
  if (!go->_activeSelf) return;
  out.push_back(go);
  for (Transform* c : go->_transform->children()) CollectActive(c->gameObject(), out);
}

void World::HierarchyActivated(GameObject* root) {
  auto objLease = _objectScratch.Acquire();
  auto compLease = _componentScratch.Acquire();
  std::vector<GameObject*>& objs = objLease.items;
  std::vector<Component*>& comps = compLease.items;
  CollectActive(root, objs);
  for (GameObject* go : objs) {
    go->_activeInHierarchy = true;
    for (auto& c : go->_components) comps.push_back(c.get());
  }
  if (inBatch()) {
    // A component attached in this batch may now be listed twice; the _awoken and _enabledState
    // checks in RunCreation make the second entry harmless.
    _batchCreated.insert(_batchCreated.end(), comps.begin(), comps.end());
    return;
  }
  RunCreation(comps);
}

void World::HierarchyDeactivated(GameObject* root) {
  auto objLease = _objectScratch.Acquire();
  std::vector<GameObject*>& objs = objLease.items;
  // Every object that was active in the hierarchy under root (root itself already has activeSelf false).
  struct Walk {
    static void Run(GameObject* go, std::vector<GameObject*>& out) {
      // Reads the cached flag, which still holds the state from before the change, so branches
      // that were already inactive are left out.
      if (!go->_activeInHierarchy) return;
      out.push_back(go);
      for (Transform* c : go->_transform->children()) Run(c->gameObject(), out);
    }
  };
  Walk::Run(root, objs);
  // All flags are cleared before the first hook, so each OnDisable sees the whole subtree as
  // inactive.
  for (GameObject* go : objs) go->_activeInHierarchy = false;
  auto& sched = RoutineScheduler::Get();
  for (GameObject* go : objs)
    for (auto& c : go->_components)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        Disable(b);
        sched.StopAllOf(b);
      }
}

void World::BehaviourEnabledChanged(Behaviour* b) {
  if (!b->gameObject()->activeInHierarchy()) return;
  if (b->_enabled) {
    if (!b->_awoken) return;  // still inside its creation batch
    if (!b->_enabledState) Enable(b);
  } else {
    Disable(b);
  }
}

// The first enable queues the behaviour for RunStarts; after its start, later enables put it
// straight back on the lists. _startQueued keeps it from being queued twice when it is toggled
// before starting.
void World::Enable(Behaviour* b) {
  b->_enabledState = true;
  b->OnEnable();
  if (!b->_enabledState) return;  // disabled again by its own hook
  if (!b->_started) {
    if (!b->_startQueued) {
      b->_startQueued = true;
      _pendingStarts.push_back(b);
    }
  } else {
    AddToLists(b);
  }
}

void World::Disable(Behaviour* b) {
  // Makes repeated calls harmless: OnDisable runs only for a behaviour that was enabled, and the
  // state is cleared before the hook.
  if (!b->_enabledState) return;
  b->_enabledState = false;
  RemoveFromLists(b);
  b->OnDisable();
}

void World::AddToLists(Behaviour* b) {
  for (int i = 0; i < 3; ++i) {
    // A slot of 0 or more means the behaviour is already on that list; -1 means it is not.
    if (!(b->_hooks & kListBits[i]) || b->_slots[i] >= 0) continue;
    b->_slots[i] = static_cast<int32_t>(_lists[i].items.size());
    _lists[i].items.push_back(b);
  }
}

void World::RemoveFromLists(Behaviour* b) {
  for (int i = 0; i < 3; ++i) {
    if (b->_slots[i] < 0) continue;
    // Leaves a hole, since erasing would shift the entries under a running pass and make the other
    // behaviours' slots wrong.
    _lists[i].items[static_cast<size_t>(b->_slots[i])] = nullptr;
    b->_slots[i] = -1;
    ++_lists[i].holes;
  }
}

// Closes the holes in order and renumbers the slots: [A, null, C] becomes [A, C], with C's slot
// going from 2 to 1. It waits while a pass, nested ones included, is using indexes into the list.
void World::Compact(int list) {
  HookList& l = _lists[list];
  if (l.holes == 0 || _iterating[list] > 0) return;
  size_t w = 0;
  for (Behaviour* b : l.items) {
    if (!b) continue;
    b->_slots[list] = static_cast<int32_t>(w);
    l.items[w++] = b;
  }
  l.items.resize(w);
  l.holes = 0;
}

template <class F>
void World::RunList(int list, F&& call) {
  // Counted down however the pass ends, so that a hook's error does not stop the list compacting.
  struct Pass {
    int& iterating;
    explicit Pass(int& i) : iterating(i) { ++iterating; }
    ~Pass() { --iterating; }
  };
  {
    Pass pass(_iterating[list]);
    // Index access: hooks may add to the list while it runs (those wait for the next pass).
    const size_t n = _lists[list].items.size();
    for (size_t i = 0; i < n; ++i)
      if (Behaviour* b = _lists[list].items[i]) call(b);
  }
  Compact(list);
}

void World::RunStarts() {
  // Started ones leave the queue however the pass ends; a start whose hook failed is not retried.
  struct Done {
    std::vector<Behaviour*>& pending;
    size_t count = 0;
    ~Done() { pending.erase(pending.begin(), pending.begin() + static_cast<long>(count)); }
  } done{_pendingStarts};
  // The size is read again each round, so behaviours enabled by a Start hook are started in this
  // same pass. The count goes up before the hook, so a throwing start is removed as well.
  for (; done.count < _pendingStarts.size();) {
    Behaviour* b = _pendingStarts[done.count++];
    if (!b) continue;
    b->_startQueued = false;
    if (!b->_enabledState || b->_started) continue;
    b->_started = true;
    b->Start();
    if (b->_enabledState) AddToLists(b);
  }
}

void World::RunFixedUpdate() {
  RunList(2, [](Behaviour* b) { b->FixedUpdate(); });
}
void World::RunUpdate() {
  RunList(0, [](Behaviour* b) { b->Update(); });
}
void World::RunLateUpdate() {
  RunList(1, [](Behaviour* b) { b->LateUpdate(); });
}

void World::BroadcastFocus(bool focused) {
  for (Behaviour* b : GameObject::FindObjectsOfType<Behaviour>())
    if ((b->_hooks & kHookFocus) && b->_enabledState) b->OnApplicationFocus(focused);
}

void World::BroadcastPause(bool paused) {
  for (Behaviour* b : GameObject::FindObjectsOfType<Behaviour>())
    if ((b->_hooks & kHookPause) && b->_enabledState) b->OnApplicationPause(paused);
}

// Nothing is freed here, so the caller can go on using the object until the flush. Each request
// holds the life until it is dropped: a delay of 2 asked for at time 10 falls due at 12.
void World::RequestDestroy(Object* object, float delaySeconds) {
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("Destroy: a transform cannot be destroyed; destroy its game object instead");
    return;
  }
  HoldLife(object->life());
  if (delaySeconds > 0) {
    _delayedDestroy.push_back({object->life(), Time::time() + delaySeconds});
    return;
  }
  object->_destroyRequested = true;
  _pendingDestroy.push_back(object->life());
}

void World::FlushDestroyed() {
  if (!_delayedDestroy.empty()) {
    const double now = Time::time();
    for (size_t i = 0; i < _delayedDestroy.size();) {
      // The small slack keeps rounding in the summed times from putting a request off by a frame.
      if (_delayedDestroy[i].dueTime <= now + 1e-9) {
        LifeBlock* life = _delayedDestroy[i].life;
        if (life->object) {
          life->object->_destroyRequested = true;
          // The delayed request's hold passes to the pending queue, so it is neither taken again
          // nor dropped here.
          _pendingDestroy.push_back(life);
        } else {
          DropLife(life);
        }
        _delayedDestroy.erase(_delayedDestroy.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  // Destroy hooks may destroy more; those go in this same flush.
  for (size_t i = 0; i < _pendingDestroy.size(); ++i) {
    // An object requested twice is found null the second time. Each request has its own hold, so
    // the loop below still drops once per entry.
    LifeBlock* life = _pendingDestroy[i];
    if (Object* o = life->object) {
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
  for (LifeBlock* life : _pendingDestroy) DropLife(life);
  _pendingDestroy.clear();
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    Disable(b);
    RoutineScheduler::Get().StopAllOf(b);
    // Nulled and not erased, because RunStarts may be walking the queue by index.
    std::replace(_pendingStarts.begin(), _pendingStarts.end(), b, static_cast<Behaviour*>(nullptr));
    if (b->_awoken) b->OnDestroy();
  }
  go->DetachComponent(c);
}

// Works in phases over the whole subtree: disable everything, run the OnDestroy hooks, unlink the
// root, then free. The hooks can therefore still reach the other objects of the subtree.
void World::DestroyNow(GameObject* root) {
  // Children before their parents.
  auto orderLease = _objectScratch.Acquire();
  std::vector<GameObject*>& order = orderLease.items;
  struct Walk {
    static void Run(GameObject* go, std::vector<GameObject*>& out) {
      for (Transform* c : go->_transform->children()) Run(c->gameObject(), out);
      out.push_back(go);
    }
  };
  Walk::Run(root, order);
  auto& sched = RoutineScheduler::Get();
  for (GameObject* go : order) {
    go->_destroyRequested = true;
    for (auto& c : go->_components) {
      c->_destroyRequested = true;
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        Disable(b);
        sched.StopAllOf(b);
        if (b->_startQueued)
          std::replace(_pendingStarts.begin(), _pendingStarts.end(), b, static_cast<Behaviour*>(nullptr));
      }
    }
  }
  for (GameObject* go : order)
    for (auto& c : go->_components)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->_awoken) b->OnDestroy();

  // Unlink the root, then free children first.
  Scene* scene = root->_scene;
  if (Transform* p = root->_transform->parent())
    std::erase(p->_children, root->_transform);
  else
    scene->RemoveRoot(root->_transform);
  for (GameObject* go : order) {
    // A hook may have enabled a behaviour again and put it back on a list, where it would be left
    // as a pointer to freed memory.
    for (auto& c : go->_components)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RemoveFromLists(b);
    // The children were freed earlier in this loop, so these pointers are already stale.
    go->_transform->_children.clear();
    auto& store = go->_scene->_objects;
    const size_t idx = go->_sceneIndex;
    std::unique_ptr<GameObject> owned = std::move(store[idx]);
    // The last object fills the gap and takes over the index: removing 1 of 5 moves the object at
    // 4 to 1. This is cheap but does not keep the order of the scene's objects.
    if (idx + 1 != store.size()) {
      store[idx] = std::move(store.back());
      store[idx]->_sceneIndex = idx;
    }
    store.pop_back();
    owned.reset();
  }
}

// Runs no hooks. Queued destroy requests are forgotten, but their holds are dropped first so that
// the LifeBlocks do not leak.
void World::Reset() {
  for (auto& l : _lists) {
    l.items.clear();
    l.holes = 0;
  }
  _pendingStarts.clear();
  for (LifeBlock* l : _pendingDestroy) DropLife(l);
  _pendingDestroy.clear();
  for (auto& d : _delayedDestroy) DropLife(d.life);
  _delayedDestroy.clear();
  _batchCreated.clear();
  _batchDepth = 0;
}

}  // namespace engine
