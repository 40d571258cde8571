#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;

// What a collision-enter hook receives.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Vector3 point;
};

enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookCollision = 1u << 3,
  kHookTrigger = 1u << 4,
  kHookFocus = 1u << 5,
  kHookPause = 1u << 6,
};

// A component with an enabled flag, lifecycle hooks and timed routines. Override hooks as public
// members: the engine detects at compile time which per-frame hooks a type overrides and only calls
// those, so an empty hook costs nothing per frame.
class Behaviour : public Component {
 public:
  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}

  // Starts a routine owned by this behaviour: it runs at once up to its first wait and stops when this
  // object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  uint32_t hookMask() const { return _hooks; }

 protected:
  Behaviour() = default;

 private:
  friend class World;
  friend class GameObject;
  uint32_t _hooks = 0;
  bool _enabled = true;
  bool _enabledState = false;  // OnEnable has run without a matching OnDisable
  bool _started = false;
  bool _startQueued = false;
  int32_t _slots[3] = {-1, -1, -1};  // indexes in the update, late update and fixed update lists
};

// Which per-frame hooks T overrides, decided at compile time.
template <class T>
constexpr uint32_t HookMaskOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Behaviour::*)(const Collision&)>) m |= kHookCollision;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider*)>) m |= kHookTrigger;
    if (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Behaviour::*)(bool)>) m |= kHookFocus;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Behaviour::*)(bool)>) m |= kHookPause;
    return m;
  }
}

}  // namespace engine
