#pragma once
#include <atomic>
#include <mutex>

// A process-wide instance of T, created on first use and kept for the whole run (never replaced or
// destroyed, so handlers and caches in it outlive every scene). T derives from SingletonObject<T> and
// befriends it if its constructor is private.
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
    _creating = created;
    static_cast<SingletonObject*>(created)->OnCreated();
    _creating = nullptr;
    _instance.store(created, std::memory_order_release);
    return created;
  }

 protected:
  SingletonObject() = default;
  virtual ~SingletonObject() = default;
  // Runs once, right after the instance is made.
  virtual void OnCreated() {}

 private:
  static inline std::atomic<T*> _instance{nullptr};
  static inline std::recursive_mutex _lock;
  static inline T* _creating = nullptr;
};
