#pragma once
#include <deque>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "engine/content/Template.h"
#include "game/combat/PooledExistObject.h"
#include "game/core/BaseBehaviour.h"

// A pool of copies of a sample template under this object that also keeps the list of copies handed
// out, so that all of them can be called back at once.
class ExistObjectPool : public BaseBehaviour {
 public:
  std::deque<engine::Ref<PooledExistObject>> availableObjects;
  std::vector<engine::Ref<PooledExistObject>> activeObjects;

  // An idle copy, activated, or a new copy of `poolSamle` under this object when none is idle (or when the
  // oldest idle one is already active and enabled). Its root must carry a T: else engine::ContentError.
  template <class T>
  T* GetObject(const std::shared_ptr<engine::Template>& poolSamle) {
    PooledExistObject* c = Take(poolSamle);
    if (T* t = dynamic_cast<T*>(c)) return t;
    FailType(c, typeid(T));
  }
  // Deactivates the copy, queues it and takes it off the list of copies that are out.
  void AddObject(PooledExistObject* obj);
  // Sends every copy that is out back.
  void ResetPool();

 private:
  PooledExistObject* Take(const std::shared_ptr<engine::Template>& poolSamle);
  PooledExistObject* MakeCopy(const std::shared_ptr<engine::Template>& poolSamle);
  [[noreturn]] void FailType(PooledExistObject* c, const std::type_info& wanted);
};

template <class T>
T* PooledExistObject::GetPooledInstance() {
  ExistObjectPool* p = pool.Get();
  if (!p) throw std::logic_error("PooledExistObject \"" + name() + "\" has no pool");
  if (!sample) throw std::logic_error("PooledExistObject \"" + name() + "\" has no sample template");
  return p->GetObject<T>(sample);
}
