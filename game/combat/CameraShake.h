#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

// A short shake of the drawn view on pops: a small kick on every pop, a stronger one when a figure
// loses its last balloon. It turns only the main camera's render rotation, which projections ignore,
// so a shake never moves what a touch aims at, where the gun points or what the bot sees. The shake
// is "trauma" that decays in game time; the view turns by its square along fixed sine wobbles, so a
// seeded run draws the same frames and no random draw is taken from the game.
class CameraShake : public engine::Behaviour {
 public:
  // The scene's shake; empty when there is none (the pops then shake nothing).
  static inline engine::Ref<CameraShake> instance;

  float popKick = 0.35f;          // trauma of an ordinary pop
  float lastBalloonKick = 0.85f;  // trauma when a figure loses its last balloon
  float decayPerSecond = 2.8f;    // trauma lost per second of game time
  float maxPitch = 1.1f;          // degrees at full trauma
  float maxYaw = 1.1f;
  float maxRoll = 1.6f;

  // Hooks for the things that pop.
  static void Pop() { Kick(instance ? instance->popKick : 0.0f); }
  static void LastBalloon() { Kick(instance ? instance->lastBalloonKick : 0.0f); }
  // Raises the trauma to at least `amount` (0..1); nothing while the shake is switched off.
  static void Kick(float amount);

  float trauma() const { return _trauma; }
  // The turn drawn this frame (identity when still).
  engine::Quaternion offset() const { return _offset; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Apply(engine::Quaternion turn);

  float _trauma = 0.0f;
  double _clock = 0.0;  // game seconds while shaking: the wobbles' phase
  engine::Quaternion _offset = engine::Quaternion::Identity();
  engine::Ref<engine::Camera> _camera;  // the camera last turned, put straight when the shake ends
};
