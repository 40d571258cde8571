#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

// Something attached to a game object. Plain components (transforms, renderers, colliders) have no
// lifecycle hooks; behaviours add them.
class Component : public Object {
 public:
  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Name of the registered type ("" for types not registered for content).
  const char* typeName() const { return _typeName; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* _gameObject = nullptr;
  const char* _typeName = "";
  bool _awoken = false;
};

}  // namespace engine
