#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {
  auto t = std::unique_ptr<Transform>(new Transform());
  t->_gameObject = this;
  t->_typeName = "Transform";
  _transform = t.get();
  _components.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order of adding; the transform, added first, goes last.
  while (!_components.empty()) _components.pop_back();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent, bool active) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  if (!scene) scene = &SceneManager::CreateScene("Untitled");
  auto owned = std::unique_ptr<GameObject>(new GameObject(name, scene));
  GameObject* go = owned.get();
  go->_activeSelf = active;
  go->_sceneIndex = scene->_objects.size();
  scene->_objects.push_back(std::move(owned));
  go->_transform->_parent = parent;
  if (parent)
    parent->_children.push_back(go->_transform);
  else
    scene->AddRoot(go->_transform);
  go->_activeInHierarchy = active && (!parent || parent->gameObject()->activeInHierarchy());
  // The transform is a component too: it is created with its object.
  World::Get().ComponentAttached(go->_transform);
  return go;
}

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  const bool parentActive = !_transform->parent() || _transform->parent()->gameObject()->activeInHierarchy();
  if (!parentActive) return;
  if (value)
    World::Get().HierarchyActivated(this);
  else
    World::Get().HierarchyDeactivated(this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->_gameObject = this;
  _components.push_back(std::move(component));
  World::Get().ComponentAttached(c);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component, uint32_t hooks,
                                            const char* typeName) {
  Component* c = component.get();
  c->_typeName = typeName;
  if (auto* b = dynamic_cast<Behaviour*>(c)) b->_hooks = hooks;
  Attach(std::move(component));
  return c;
}

void GameObject::DetachComponent(Component* component) {
  auto it = std::find_if(_components.begin(), _components.end(),
                         [component](const std::unique_ptr<Component>& c) { return c.get() == component; });
  if (it != _components.end()) _components.erase(it);
}

GameObject* GameObject::Find(const std::string& name) {
  struct Walker {
    const std::string& name;
    GameObject* Visit(Transform* t) {
      GameObject* go = t->gameObject();
      if (!go->activeInHierarchy()) return nullptr;
      if (go->name() == name) return go;
      for (Transform* c : t->children())
        if (GameObject* f = Visit(c)) return f;
      return nullptr;
    }
  } walker{name};
  for (Scene* s : SceneManager::loadedScenes())
    for (Transform* root : s->roots())
      if (GameObject* f = walker.Visit(root)) return f;
  return nullptr;
}

void Scene::AddRoot(Transform* t) { _roots.push_back(t); }
void Scene::RemoveRoot(Transform* t) { std::erase(_roots, t); }

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() {
  // Normally emptied by SceneManager first. What is left still goes through its destroy hooks,
  // whose errors stop here: a destructor must not throw. Objects still owned are freed regardless.
  try {
    while (!_roots.empty()) World::Get().DestroyNow(_roots.back()->gameObject());
  } catch (const std::exception& e) {
    Log::ErrorF("Scene \"{}\": a destroy hook failed while the scene was freed: {}", _name, e.what());
  } catch (...) {
    Log::ErrorF("Scene \"{}\": a destroy hook failed while the scene was freed", _name);
  }
}

}  // namespace engine
