#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and the weak references to it; outlives the object while references remain.
struct LifeBlock {
  Object* object;
  uint32_t weakCount;
};

[[noreturn]] void ReportEmptyReference(const char* typeName);

// Base of everything that lives in a scene: game objects and components.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return _instanceId; }
  LifeBlock* life() const { return _life; }

  // Destroyed at the next flush point (or after `delaySeconds` of game time). Destroying a game
  // object destroys its children; destroying a component removes it from its object.
  static void Destroy(Object* object, float delaySeconds = 0.0f);
  // True once Destroy has been requested (the object still works until the flush).
  bool isDestroyRequested() const { return _destroyRequested; }

 protected:
  Object();

 private:
  friend class World;
  int _instanceId;
  LifeBlock* _life;
  bool _destroyRequested = false;
};

// A weak reference: reads as empty once the object is destroyed. Dereferencing an empty reference is a
// programming error and stops the program with a message.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Attach(object ? static_cast<const Object*>(object)->life() : nullptr); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) {
    Attach(other.Get() ? other.block() : nullptr);
  }
  Ref(const Ref& other) { Attach(other._life); }
  Ref(Ref&& other) noexcept : _life(other._life) { other._life = nullptr; }
  Ref& operator=(const Ref& other) {
    if (this != &other) {
      LifeBlock* keep = other._life;
      if (keep) ++keep->weakCount;
      Release();
      _life = keep;
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Release();
      _life = other._life;
      other._life = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* object) { return *this = Ref(object); }
  ~Ref() { Release(); }

  T* Get() const { return _life && _life->object ? static_cast<T*>(_life->object) : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p) ReportEmptyReference(typeid_name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  LifeBlock* block() const { return _life; }

 private:
  static const char* typeid_name() { return "object"; }
  void Attach(LifeBlock* life) {
    _life = life;
    if (_life) ++_life->weakCount;
  }
  void Release() {
    if (_life && --_life->weakCount == 0 && _life->object == nullptr) delete _life;
    _life = nullptr;
  }
  LifeBlock* _life = nullptr;
};

}  // namespace engine
