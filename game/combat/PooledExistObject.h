#pragma once
#include <memory>

#include "engine/content/Template.h"
#include "game/core/BaseBehaviour.h"

class ExistObjectPool;

// A copy served by an ExistObjectPool, which also tracks the copies that are out. `sample` is the
// template copies are made from; the pool sets it on every copy it makes, and an object authored in a
// scene may name one so that it can ask its pool for more of the same.
class PooledExistObject : public BaseBehaviour {
 public:
  engine::Ref<ExistObjectPool> pool;
  std::shared_ptr<engine::Template> sample;

  // Another copy of `sample` from this object's pool. Without a live pool or a sample: std::logic_error.
  template <class T>
  T* GetPooledInstance();
  // Back to the pool (and out of its list of copies that are out); nothing without a live pool.
  void ReturnToPoolAndRemoveFromActiveObject();
};

// Users of either header get both.
#include "game/combat/ExistObjectPool.h"
