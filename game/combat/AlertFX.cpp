/*
 * Counts a random wait down frame by frame, then loops a grow-and-shrink pulse on the icon. The
 * countdown restarts and keeps running during the pulse, but StartAlert builds a sequence only
 * when none is active, so a later expiry leaves the running pulse alone until SetNotAlert ends it.
 */
#include "game/combat/AlertFX.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kPulseHalf = 0.5f;  // seconds to grow, and again to shrink back

engine::Registrar reg([] {
  engine::RegisterComponent<AlertFX>("AlertFX")
      .Field("minRand", &AlertFX::minRand)
      .Field("maxRand", &AlertFX::maxRand)
      .Required("IconButton", &AlertFX::IconButton)
      .Field("targetScale", &AlertFX::targetScale);
});
}  // namespace

float AlertFX::NewWait() const { return engine::Random::Range(minRand, maxRand); }

void AlertFX::Start() { randomTimeAlert = NewWait(); }

void AlertFX::Update() {
  if (randomTimeAlert < 0.0f) {
    randomTimeAlert = NewWait();
    StartAlert();
  } else {
    randomTimeAlert -= engine::Time::deltaTime();
  }
}

void AlertFX::StartAlert() {
  if (!_iconScale.isActive()) {
    engine::Transform* t = IconButton->transform();
    _iconScale = engine::Sequence::Create()
                     .Append(engine::Tween::Scale(t, targetScale, kPulseHalf))
                     .Append(engine::Tween::Scale(t, engine::Vector3::One(), kPulseHalf))
                     .SetLoops(-1);
  }
  // A pulse that already runs goes on.
  _iconScale.Play();
}

void AlertFX::SetNotAlert() {
  IconButton->transform()->SetLocalScale(engine::Vector3::One());
  _iconScale.Kill();
  // The empty sequence reads as inactive, so the next expiry builds a fresh pulse instead of
  // calling Play on the killed one.
  _iconScale = engine::Sequence();
  randomTimeAlert = NewWait();
  engine::Log::Info("NOT alert");
}
