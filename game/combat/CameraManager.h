#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"

class Enemy;

// The camera rig on the object "CameraManager", at the world origin with the main camera under it. The
// view turns but never moves: every frame the rig turns toward the enemy the level chose as nearest,
// or on a boss level toward the boss's spine.
class CameraManager : public engine::Behaviour {
 public:
  engine::Ref<Enemy> _nearestEnemy;
  // Set by the boss when it starts.
  engine::Ref<engine::Rigidbody> spine_boss;
  // Recorded at each choice: the enemy's transform, its world height and its spine's local depth.
  engine::Ref<engine::Transform> previous_trans;
  float lastY = 0.0f;
  float lastZ = 0.0f;
  // Raised by enemies that push themselves about.
  static inline bool isAddingForce = false;
  static inline int frame_to_smooth = 0;

  // Turn speed, as a fraction of the remaining turn per second of smoothed frame time.
  static constexpr float kTurnRate = 2.5f;
  // A spine raised this far above its parent is flying off: follow it without smoothing.
  static constexpr float kSnapHeight = 20.0f;

  // The level's aim: called on every choice of the nearest enemy (empty when none is left).
  void setNearestEnemy(Enemy* enemy);
  static void setIsAddingForce();

  void Update() override;
};
