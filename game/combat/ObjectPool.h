#pragma once
#include <deque>
#include <memory>
#include <string>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

class PooledObject;

// Idle copies of one template, handed out again instead of making new ones. Idle copies are inactive
// children of the pool's object; the queue hands out the oldest first and has no upper bound.
class ObjectPool : public engine::Behaviour {
 public:
  // The template it copies; its root carries a PooledObject.
  std::shared_ptr<engine::Template> prefab;
  std::deque<engine::Ref<PooledObject>> availableObjects;
  engine::Ref<engine::Transform> cachedTransform;

  void Awake() override;

  // A new, empty pool for `prefab` on a scene object of its own, named "<template name> Pool". Each
  // call makes a new pool; callers keep the result.
  static ObjectPool* GetPool(const std::shared_ptr<engine::Template>& prefab);
  // A new pool holding `count` idle copies, made now.
  static ObjectPool* InitPool(const std::shared_ptr<engine::Template>& prefab, int count);

  // An idle copy, activated, or a new one when none is idle. A queued copy that is already active and
  // enabled (handed out again without coming back) stays where it is and a new copy is made instead.
  PooledObject* GetObject();
  // Takes a copy back: deactivated, a child of the pool (world placement kept), queued.
  void AddObject(PooledObject* obj);

  // The name pools and messages use for a template: its root object's name.
  static std::string TemplateName(const engine::Template& t);

 private:
  PooledObject* MakeCopy();
};
