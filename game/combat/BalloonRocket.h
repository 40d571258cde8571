#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Sequence.h"
#include "game/core/EventDispatcher.h"

// A balloon rocket fired by the boss: it darts toward a random point in the sky, then homes in slowly
// on where the player's box stood when it turned. A bullet pops it; touching the player's box pops it
// and loses the level. Rockets are never destroyed: a hidden rocket is idle and waits to be launched
// again by RocketManager.
//
// Template layout: this component, a kinematic body and a collider on the root; the model
// (`rocketObject`) on a child, with a mesh whose material carries "_EmissionColor". The rocket's look
// of its own (a glow, the exhaust and its smoke trail, the warning blink as it launches) is particle
// systems and a trail beside the model, which the boss's skin leaves alone; launching clears the trail.
class BalloonRocket : public engine::Behaviour {
 public:
  static constexpr float kTurnRate = 3.0f;     // radians per second
  static constexpr float kSpinSeconds = 7.0f;  // one turn of the model
  static constexpr float kRetargetMin = 1.5f;  // the first leg lasts this many units of travel...
  static constexpr float kRetargetMax = 2.0f;  // ...to this many, at the first leg's speed

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::GameObject> rocketObject;  // the model, spun around its local z axis

  // --- State ----------------------------------------------------------------------------------
  engine::Vector3 _targetPosition;
  engine::Quaternion origin_rotate;  // the heading of every launch, fixed when the rocket is made
  int yFactor = -1;                  // mirror sign (authored value wins), times each launch's factor
  float _flySpeed = 0.0f;
  bool canUse = false;
  bool pause = false;
  float _flySpeedStep1 = 4.0f;
  float _flySpeedStep2 = 1.5f;
  engine::Color effColor;
  engine::Sequence _rocketRotate;

  // Launches the rocket from where it stands.
  void StartAgain();
  // Switches the rocket off; it is idle from then on.
  void Hide();
  // The pop at the rocket's position in its colour. `duration` has no effect.
  void RocketExplodeAnim(float duration = 0.0f);
  void PauseRocket(const EventParam& param);

  // A point in the sky to dart toward: x in -180..179, y in 0..89, z in -180..-91 (whole units).
  static engine::Vector3 RandomSkyPoint();
  // `current` turned toward `target` by at most `maxRadians`, keeping its length.
  static engine::Vector3 RotateTowards(engine::Vector3 current, engine::Vector3 target, float maxRadians);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  engine::Coroutine Retarget(float delay);
  // Reacts to touching `other`; `fromTrigger` picks the log line.
  void Touch(engine::GameObject* other, bool fromTrigger);

  engine::RoutineHandle _retarget;
  bool _pauseListening = false;
  // The look's smoke trails under the rocket, found when it is made.
  std::vector<engine::Ref<engine::TrailRenderer>> _trails;
};
