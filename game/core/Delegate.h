#pragma once
#include <cstring>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

// A bound callable that can be compared: two delegates are equal when they name the same method on
// the same object (or the same free function). The buses need that to remove a handler again, which
// std::function cannot do.
//
// A delegate bound to an engine object holds it weakly: if the object is destroyed while the handler
// is still registered (a component that forgot to unsubscribe), the call is skipped with an error
// instead of running on freed memory.
template <class... Args>
class Delegate {
 public:
  Delegate() = default;

  // `method` may be declared in a base class of the target's type.
  template <class T, class C, class = std::enable_if_t<std::is_base_of_v<C, T>>>
  Delegate(T* target, void (C::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(_method), "member pointer larger than expected");
    if (!target || !method) return;
    C* self = target;
    _target = self;
    std::memcpy(_method, &method, sizeof(method));
    _thunk = &CallMember<C>;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      _life = static_cast<engine::Object*>(target);
      _tracksLife = true;
    }
  }

  // Not explicit, so a plain function can be passed where a handler is expected.
  Delegate(void (*function)(Args...)) {
    if (!function) return;
    _function = function;
    _thunk = &CallFunction;
  }

  explicit operator bool() const { return _thunk != nullptr; }

  // False once a bound engine object has been destroyed.
  bool IsTargetAlive() const { return !_tracksLife || static_cast<bool>(_life); }

  void operator()(Args... args) const {
    if (!_thunk) return;
    if (!IsTargetAlive()) {
      engine::Log::Error("Event handler skipped: its object was destroyed without removing it");
      return;
    }
    _thunk(*this, args...);
  }

  bool operator==(const Delegate& o) const {
    return _thunk == o._thunk && _target == o._target && _function == o._function &&
           std::memcmp(_method, o._method, sizeof(_method)) == 0;
  }

 private:
  struct Probe {};
  using Thunk = void (*)(const Delegate&, Args...);

  template <class T>
  static void CallMember(const Delegate& d, Args... args) {
    void (T::*method)(Args...);
    std::memcpy(&method, d._method, sizeof(method));
    (static_cast<T*>(d._target)->*method)(args...);
  }
  static void CallFunction(const Delegate& d, Args... args) { d._function(args...); }

  void* _target = nullptr;
  void (*_function)(Args...) = nullptr;
  // Zero-filled, so that byte comparison of the stored member pointer is meaningful.
  alignas(void*) unsigned char _method[sizeof(void(Probe::*)())] = {};
  Thunk _thunk = nullptr;
  engine::Ref<engine::Object> _life;
  bool _tracksLife = false;
};
