#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

// The player's hit box, on the object "Box_Player" at the player's position. An enemy part (a tag
// starting with "EnemyPart") that touches it, by collision or by entering its trigger, loses the level.
class Box_Player : public engine::Behaviour {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Touched(const engine::GameObject* other);
};
