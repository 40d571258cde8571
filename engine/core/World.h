#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// Scratch vectors reused from call to call so that activation and creation do not allocate once
// warm. Hooks re-enter (an OnEnable may activate other objects), so each nesting level leases its own
// vector; a deque keeps the outer levels' vectors in place while a new level is added.
template <class T>
class ScratchStack {
 public:
  class Lease {
   public:
    Lease(ScratchStack& owner, std::vector<T>& items) : _owner(owner), items(items) {}
    ~Lease() {
      items.clear();
      --_owner._depth;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    ScratchStack& _owner;

   public:
    std::vector<T>& items;
  };
  Lease Acquire() {
    if (_depth == _levels.size()) _levels.emplace_back();
    return Lease(*this, _levels[_depth++]);
  }

 private:
  std::deque<std::vector<T>> _levels;
  size_t _depth = 0;
};

// The engine's live state: lifecycle bookkeeping, per-frame hook lists and the destroy queue. Game
// code does not use it directly; the frame loop and the object model do.
class World {
 public:
  static World& Get();

  int NextInstanceId() { return ++_lastInstanceId; }

  // Creation batches: while one is open, new components get no hooks; closing the outermost batch runs
  // every creation hook, then every enable hook, in creation order.
  void BeginBatch() { ++_batchDepth; }
  // What a hook throws goes to the caller; the batch is closed either way.
  void EndBatch();
  // Closes a batch left without End() (an error on its way out, mostly): its hooks run as EndBatch
  // would, but what they throw is logged and dropped, as nothing may leave a destructor.
  void AbandonBatch() noexcept;
  bool inBatch() const { return _batchDepth > 0; }

  void ComponentAttached(Component* c);
  void HierarchyActivated(GameObject* root);
  void HierarchyDeactivated(GameObject* root);
  void BehaviourEnabledChanged(Behaviour* b);

  void RequestDestroy(Object* object, float delaySeconds);
  void FlushDestroyed();
  // Destroys at once, with hooks (scene unload).
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);

  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void BroadcastFocus(bool focused);
  void BroadcastPause(bool paused);

  size_t updateListSize() const { return _lists[0].items.size(); }
  size_t pendingDestroyCount() const { return _pendingDestroy.size() + _delayedDestroy.size(); }
  void Reset();

 private:
  struct HookList {
    std::vector<Behaviour*> items;
    size_t holes = 0;
  };
  struct DelayedDestroy {
    LifeBlock* life;
    double dueTime;
  };

  void Enable(Behaviour* b);
  void Disable(Behaviour* b);
  void AddToLists(Behaviour* b);
  void RemoveFromLists(Behaviour* b);
  void Compact(int list);
  void RunCreation(std::vector<Component*>& created);
  void CollectActive(GameObject* go, std::vector<GameObject*>& out);
  void HoldLife(LifeBlock* life) { ++life->weakCount; }
  void DropLife(LifeBlock* life);
  template <class F>
  void RunList(int list, F&& call);

  int _lastInstanceId = 0;
  int _batchDepth = 0;
  std::vector<Component*> _batchCreated;
  HookList _lists[3];
  int _iterating[3] = {0, 0, 0};
  std::vector<Behaviour*> _pendingStarts;
  std::vector<LifeBlock*> _pendingDestroy;
  std::vector<DelayedDestroy> _delayedDestroy;
  std::vector<GameObject*> _scratch;
  ScratchStack<GameObject*> _objectScratch;
  ScratchStack<Component*> _componentScratch;
  ScratchStack<LifeBlock*> _lifeScratch;
};

// Opens a creation batch until End(), which runs the hooks (for the outermost batch) and lets what
// they throw reach the caller. A batch that an error leaves before End() is abandoned by the
// destructor, which never throws: a hook's error must not escape a destructor.
class CreationBatch {
 public:
  CreationBatch() { World::Get().BeginBatch(); }
  void End() {
    if (!_open) return;
    _open = false;
    World::Get().EndBatch();
  }
  ~CreationBatch() {
    if (_open) World::Get().AbandonBatch();
  }
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

 private:
  bool _open = true;
};

}  // namespace engine
