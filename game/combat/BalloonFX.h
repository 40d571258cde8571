#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"

// One pop burst: a coloured burst, a shock ring and optional confetti. It shows for kLifeTime seconds
// after each activation, then switches itself off and waits to be reused by BalloonEffectManager.
class BalloonFX : public engine::Behaviour {
 public:
  static constexpr float kLifeTime = 0.8f;

  engine::Ref<engine::ParticleSystem> Hit;        // the coloured burst (start colour = the pop's colour)
  engine::Ref<engine::ParticleSystem> ShockWare;  // the shock ring
  engine::Ref<engine::ParticleSystem> PhaoHoa;    // confetti, played only on request

  bool CanUse() const { return _canUse; }
  void SetCanUse(bool value) { _canUse = value; }
  // The start colour of the burst.
  void SetColor(engine::Color color);

  float lifeTime() const { return _lifeTime; }

  void Update() override;

 private:
  float _lifeTime = kLifeTime;
  bool _canUse = false;  // a fresh effect is in use until it retires
};
