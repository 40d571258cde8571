/*
 * Answers a component's identity queries from its game object and reports changes of a behaviour's
 * enabled flag to the World.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// _gameObject starts null and is not checked, so these calls need an attached component.
Transform* Component::transform() const { return _gameObject->transform(); }
const std::string& Component::name() const { return _gameObject->name(); }
const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::CompareTag(const std::string& t) const { return _gameObject->CompareTag(t); }

void Behaviour::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  World::Get().BehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const { return _enabled && gameObject()->activeInHierarchy(); }

}  // namespace engine
