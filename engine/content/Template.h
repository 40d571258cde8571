#pragma once
#include <nlohmann/json.hpp>

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {

// An object hierarchy with components and field values, authored as
// {"type": "Template", "root": { <object> }} and checked when loaded.
class Template : public Asset {
 public:
  const nlohmann::json& root() const { return _root; }
  void SetRoot(nlohmann::json root) { _root = std::move(root); }

 private:
  nlohmann::json _root;
};

// A copy of the template under `parent` (or at the scene's root) with the template's local placement.
// Every component's creation hook runs before any enabled hook. Throws ContentError on bad content.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
// The same, placed at a world position and rotation.
GameObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
