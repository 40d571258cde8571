#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

// A scene component of which only one lives at a time: the first one created becomes Instance, and
// any later one destroys its own object as it is created.
//
// Instance is a weak reference (engine::Ref), not a raw pointer: it reads as empty the moment the
// instance is destroyed, by any path (Destroy, scene unload, engine shutdown), without relying on
// every derived class chaining an OnDestroy hook. A stale raw pointer would be a use-after-free for
// anyone who reaches for the singleton during teardown; an empty Ref can be tested, and dereferencing
// it is reported loudly. Once the instance is gone, the next one created takes its place.
//
// Derived classes get OnAwake (the winner's creation) and OnStart (the winner's first enable) instead
// of Awake and OnEnable, which the base needs for itself.
template <class T>
class SceneSingleton : public engine::Behaviour {
 public:
  static const engine::Ref<T>& Instance() { return _instance; }

  void Awake() final {
    if (_instance) {
      // A duplicate: it goes with its object at the next flush, and meanwhile must not come into
      // play (no enable, start or per-frame hooks).
      SetEnabled(false);
      engine::Object::Destroy(gameObject());
      return;
    }
    _instance = static_cast<T*>(this);
    OnAwake();
  }

  void OnEnable() final {
    if (_wasEnabled) return;
    _wasEnabled = true;
    if (_instance.Get() == this) OnStart();
  }

 protected:
  SceneSingleton() = default;
  virtual void OnAwake() {}
  virtual void OnStart() {}

 private:
  static inline engine::Ref<T> _instance;
  bool _wasEnabled = false;
};
