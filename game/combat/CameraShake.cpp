/*
 * Turns pops into a brief rotation of the drawn view. The static Kick raises _trauma on the one
 * registered instance, LateUpdate makes a wobble from it and lets it decay, and Apply writes the
 * result to the main camera. _offset remembers what was last applied, so a still view is
 * straightened once and then left alone.
 */
#include "game/combat/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Time.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<CameraShake>("CameraShake")
      .Field("popKick", &CameraShake::popKick)
      .Field("lastBalloonKick", &CameraShake::lastBalloonKick)
      .Field("decayPerSecond", &CameraShake::decayPerSecond)
      .Field("maxPitch", &CameraShake::maxPitch)
      .Field("maxYaw", &CameraShake::maxYaw)
      .Field("maxRoll", &CameraShake::maxRoll);
});

constexpr double kTwoPi = 6.283185307179586;

// A smooth wobble in -1..1: two sines of unrelated frequencies, so the axes never move in step.
float Wobble(double t, double f1, double f2, double phase) {
  // The weights add up to 1, which keeps the sum within -1..1.
  return static_cast<float>(0.6 * std::sin(kTwoPi * f1 * t + phase) + 0.4 * std::sin(kTwoPi * f2 * t + 2.1 * phase));
}
}  // namespace

void CameraShake::Awake() {
  // The first to wake keeps the role; a later one does not take it over.
  if (!instance) instance = this;
}

void CameraShake::Kick(float amount) {
  CameraShake* shake = instance.Get();
  if (!shake || !shake->isActiveAndEnabled() || amount <= 0.0f) return;
  // The larger value wins instead of the sum, so rapid pops do not build up: a kick of 0.35 during
  // a trauma of 0.6 leaves 0.6.
  shake->_trauma = std::clamp(std::max(shake->_trauma, amount), 0.0f, 1.0f);
}

void CameraShake::LateUpdate() {
  if (_trauma <= 0.0f) {
    if (_offset != engine::Quaternion::Identity()) Apply(engine::Quaternion::Identity());
    return;
  }
  const float dt = engine::Time::deltaTime();
  _clock += dt;
  // Squaring softens small kicks: 0.35 gives about 0.12 of the full angles, 0.85 about 0.72.
  const float s = _trauma * _trauma;
  Apply(engine::Quaternion::Euler(maxPitch * s * Wobble(_clock, 23.0, 31.0, 0.3),
                                  maxYaw * s * Wobble(_clock, 19.0, 37.0, 1.7),
                                  maxRoll * s * Wobble(_clock, 13.0, 29.0, 2.9)));
  // Decay comes after drawing, so a kick shows at full strength first. At 2.8 per second a trauma
  // of 0.85 is gone in about 0.3 s.
  _trauma = std::max(0.0f, _trauma - decayPerSecond * dt);
  if (_trauma <= 0.0f) _clock = 0.0;
}

void CameraShake::Apply(engine::Quaternion turn) {
  _offset = turn;
  engine::Camera* camera = engine::Camera::Main();
  engine::Camera* last = _camera.Get();
  // The main camera changed under the shake: the old one is left straight.
  if (last && last != camera) last->renderRotation = engine::Quaternion::Identity();
  _camera = camera;
  if (camera) camera->renderRotation = turn;
}

void CameraShake::OnDisable() {
  _trauma = 0.0f;
  _clock = 0.0;
  // No LateUpdate follows while disabled, so the camera must be straightened here or it would stay
  // tilted.
  if (engine::Camera* camera = _camera.Get()) camera->renderRotation = engine::Quaternion::Identity();
  _offset = engine::Quaternion::Identity();
}

void CameraShake::OnDestroy() {
  if (instance.Get() == this) instance = engine::Ref<CameraShake>();
}
