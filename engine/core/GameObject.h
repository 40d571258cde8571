#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  // Creates an object in the active scene (or under `parent`, in its scene). Its hooks run at once
  // unless a creation batch is open (scene loads and instantiation), which runs them when it closes.
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr, bool active = true);

  ~GameObject() override;

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool value);

  Transform* transform() const { return _transform; }
  Scene* scene() const { return _scene; }
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  template <class T>
  T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    if constexpr (std::is_base_of_v<Behaviour, T>) static_cast<Behaviour*>(raw)->_hooks = HookMaskOf<T>();
    Attach(std::move(owned));
    return raw;
  }
  // For the content loader: attaches a component made by a registered factory.
  Component* AddComponentInstance(std::unique_ptr<Component> component, uint32_t hooks, const char* typeName);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // This object and its descendants in hierarchy order; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents(out);
    for (Transform* child : _transform->children()) child->gameObject()->CollectInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (Transform* t = _transform; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  // The first active object with this name, in hierarchy order over the loaded scenes.
  static GameObject* Find(const std::string& name);
  // The first component of type T on an active object, in hierarchy order over the loaded scenes.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

 private:
  friend class World;
  friend class Scene;
  friend class Transform;
  GameObject(std::string name, Scene* scene);
  void Attach(std::unique_ptr<Component> component);
  void DetachComponent(Component* component);

  std::string _name;
  std::string _tag = "Untagged";
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  Scene* _scene;
  Transform* _transform;
  std::vector<std::unique_ptr<Component>> _components;
  size_t _sceneIndex = 0;  // position in the scene's store, for O(1) removal
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _gameObject->GetComponentInParent<T>();
}

}  // namespace engine

#include "engine/core/Scene.h"

namespace engine {
template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  for (Scene* s : SceneManager::loadedScenes())
    for (Transform* root : s->roots())
      if (T* t = root->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Scene* s : SceneManager::loadedScenes())
    for (Transform* root : s->roots()) root->gameObject()->CollectInChildren(out, includeInactive);
  return out;
}
}  // namespace engine
