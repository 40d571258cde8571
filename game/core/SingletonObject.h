#pragma once
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <typeinfo>

#include "engine/core/ProcessState.h"

// A process-wide instance of T, created on first use and kept for the whole process: it is never
// replaced, so a pointer taken from Instance() stays good. Every run starts it afresh all the same:
// once made, it registers a run reset with engine::ProcessState that rebuilds it in place (its state
// dropped, its constructor and OnCreated run again), so handlers and caches left in it by one run never
// reach the next. T derives from SingletonObject<T> and befriends it if its constructor is private; its
// constructor must not throw.
//
// Creation is guarded by a lock; once the instance exists it is read without locking.
template <class T>
class SingletonObject {
 public:
  SingletonObject(const SingletonObject&) = delete;
  SingletonObject& operator=(const SingletonObject&) = delete;

  static T* Instance() {
    if (T* ready = _instance.load(std::memory_order_acquire)) return ready;
    std::lock_guard<std::recursive_mutex> hold(_lock);
    if (T* ready = _instance.load(std::memory_order_relaxed)) return ready;
    // OnCreated may itself reach Instance (same thread, the lock is recursive): it gets the object
    // being set up. Other threads wait on the lock until OnCreated has finished.
    if (_creating) return _creating;
    T* created = new T();
    SetUp(created);
    _instance.store(created, std::memory_order_release);
    engine::ProcessState::Register(engine::StateScope::Run, std::string("SingletonObject ") + typeid(T).name(),
                                   &Rebuild);
    return created;
  }

 protected:
  SingletonObject() = default;
  virtual ~SingletonObject() = default;
  // Runs right after the instance is made, and after every rebuild.
  virtual void OnCreated() {}

 private:
  static void SetUp(T* object) {
    _creating = object;
    static_cast<SingletonObject*>(object)->OnCreated();
    _creating = nullptr;
  }

  // The run reset: the same storage, a new T. Runs on the main thread with no frame running, when no
  // other thread may use the instance.
  static void Rebuild() {
    static_assert(noexcept(T()), "a SingletonObject is rebuilt in place, so its constructor must not throw");
    std::lock_guard<std::recursive_mutex> hold(_lock);
    T* object = _instance.load(std::memory_order_relaxed);
    if (!object) return;
    object->~T();
    ::new (static_cast<void*>(object)) T();
    SetUp(object);
  }

  static inline std::atomic<T*> _instance{nullptr};
  static inline std::recursive_mutex _lock;
  static inline T* _creating = nullptr;
};
