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
// A move by someone else between two frames (the tuning panel's gun position) is kept: the object
// follows from where it was put.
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
  engine::Vector3 _placed;   // where it put its object last
  // The target's pose when it did: a move found since is read in that frame.
  engine::Vector3 _targetPosition;
  engine::Quaternion _targetRotation;
  engine::Vector3 _targetScale;
};
