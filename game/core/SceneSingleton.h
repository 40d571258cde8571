#pragma once
#include <string>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"

// A scene component of which only one lives at a time: the first one created becomes Instance, and
// any later one destroys its own object as it is created.
//
// Instance is a weak reference (engine::Ref), not a raw pointer: it reads as empty the moment the
// instance is destroyed, by any path (Destroy, scene unload, engine shutdown), without relying on
// every derived class chaining an OnDestroy hook. A stale raw pointer would be a use-after-free for
// anyone who reaches for the singleton during teardown; an empty Ref can be tested, and dereferencing
// it is reported loudly. Once the instance is gone, the next one created takes its place. The first
// instance also registers a run reset with engine::ProcessState, so every run starts with none.
//
// This is the one form of scene singleton. The few the game's design reaches through a static field
// of their own (Manager::Instance, AdsController::Instances, BalloonEffectManager::instance) hold the
// same engine::Ref and register the same reset.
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
    static const bool registered = [] {
      engine::ProcessState::Register(engine::StateScope::Run, std::string("SceneSingleton ") + typeid(T).name(),
                                     [] { _instance = nullptr; });
      return true;
    }();
    static_cast<void>(registered);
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
