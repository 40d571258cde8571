#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"

// A crate at an enemy spawn point. The first bullet that touches it swaps the intact box for its
// broken version (loose pieces that fall apart) and plays "BoxBreak"; boxes do not count for the
// level's progress.
//
// Template layout: this component sits on the object that carries the intact box's collider, so its
// contacts reach it; hiding that object on the break also silences any later contact of the same step.
class DestructibleBox : public engine::Behaviour {
 public:
  static constexpr const char* BOX_BREAK = "BoxBreak";
  static constexpr const char* BULLET_PREFIX = "Bullet";

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::Collider> _collider;                       // the intact box's collider
  engine::Ref<engine::Rigidbody> _rigidbody;                     // kept for the template; the break does not use it
  engine::Ref<engine::Transform> _boxParentTransform;            // the intact box's object
  engine::Ref<engine::GameObject> crashVersion;                  // the broken box, inactive until the break
  std::vector<std::shared_ptr<engine::Material>> list_material;  // kept for the template
  std::shared_ptr<engine::Material> pick_mat;                    // kept for the template

  bool isBroken() const { return _isBroken; }

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void Break();

  bool _isBroken = false;
};
