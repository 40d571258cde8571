#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
struct Registrar;
}

// Keeps its object where it stood relative to `target` when the game started, in position and
// rotation, after the target has moved for the frame. The gun rig follows the turning camera rig with
// it, so the muzzle stays close to the line of sight and a touch on a balloon sends the shot near it.
class CameraFollower : public engine::Behaviour {
 public:
  // Authored (required): content sets it, other components only read it.
  const engine::Ref<engine::Transform>& target() const { return _target; }

  void Start() override;
  void LateUpdate() override;

 private:
  static engine::Registrar _content;  // registers the private authored fields
  engine::Ref<engine::Transform> _target;

  bool _bound = false;
  engine::Vector3 _offset;   // own position in the target's space
  engine::Quaternion _turn;  // own rotation relative to the target's
};
