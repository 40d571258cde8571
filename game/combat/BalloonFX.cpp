/*
 * Times a shown burst and retires it for reuse once its time falls below zero.
 */
#include "game/combat/BalloonFX.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<BalloonFX>("BalloonFX")
      .Required("Hit", &BalloonFX::Hit)
      .Required("ShockWare", &BalloonFX::ShockWare)
      .Required("PhaoHoa", &BalloonFX::PhaoHoa);
});
}  // namespace

void BalloonFX::SetColor(engine::Color color) { Hit->startColor = color; }

void BalloonFX::Update() {
  _lifeTime -= engine::Time::deltaTime();
  if (_lifeTime >= 0.0f) return;
  _canUse = true;
  gameObject()->SetActive(false);
  // Refilled while retiring, because activation does not reset it; the next showing gets its full
  // 0.8 s.
  _lifeTime = kLifeTime;
}
