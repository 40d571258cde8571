#pragma once
#include <memory>
#include <typeinfo>

#include "engine/content/Template.h"
#include "engine/math/Math.h"
#include "game/core/BaseBehaviour.h"

class ObjectPool;

// Base of every poolable component. A template whose root carries one is served by the template's own
// pool, made on first use and kept in memory only (never written into the template):
//   auto* map = PooledObject::GetPooledInstance<LevelMap>(mapTemplate, pos, Quaternion::Identity(), true);
//   ...
//   map->ReturnToPool();
class PooledObject : public BaseBehaviour {
 public:
  // The pool this copy belongs to; set whenever a pool makes the copy or hands it out.
  engine::Ref<ObjectPool> pool;

  // Creates the template's own pool, holding `count` idle copies.
  static ObjectPool* InitPool(const std::shared_ptr<engine::Template>& prefab, int count);
  // The template's own pool while it lives (a scene change destroys it), else nullptr.
  static ObjectPool* PoolOf(const engine::Template& prefab);

  // A copy of the template from its own pool (made on first use, or again once destroyed), as T.
  // A root component of another type than T throws engine::ContentError; the copy goes back first.
  template <class T>
  static T* GetPooledInstance(const std::shared_ptr<engine::Template>& prefab) {
    return As<T>(TakeFromPool(prefab));
  }
  // The same, put at a world position.
  template <class T>
  static T* GetPooledInstance(const std::shared_ptr<engine::Template>& prefab, engine::Vector3 position) {
    PooledObject* c = TakeFromPool(prefab);
    c->transform()->SetPosition(position);
    return As<T>(c);
  }
  // The same, at a world position and rotation, and set active or inactive by `enable`.
  template <class T>
  static T* GetPooledInstance(const std::shared_ptr<engine::Template>& prefab, engine::Vector3 position,
                              engine::Quaternion rotation, bool enable) {
    PooledObject* c = TakeFromPool(prefab);
    c->transform()->SetPosition(position);
    c->transform()->SetRotation(rotation);
    c->gameObject()->SetActive(enable);
    return As<T>(c);
  }

  // Sends this copy back to its pool. Without a live pool nothing happens: the copy stays as it is.
  virtual void ReturnToPool();

 private:
  static PooledObject* TakeFromPool(const std::shared_ptr<engine::Template>& prefab);
  template <class T>
  static T* As(PooledObject* c) {
    if (T* t = dynamic_cast<T*>(c)) return t;
    FailType(c, typeid(T));
  }
  [[noreturn]] static void FailType(PooledObject* c, const std::type_info& wanted);
};
