#include "game/combat/BalloonFX.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<BalloonFX>("BalloonFX")
      .Field("Hit", &BalloonFX::Hit)
      .Field("ShockWare", &BalloonFX::ShockWare)
      .Field("PhaoHoa", &BalloonFX::PhaoHoa);
});
}  // namespace

void BalloonFX::SetColor(engine::Color color) {
  if (engine::ParticleSystem* hit = Hit.Get()) hit->startColor = color;
}

void BalloonFX::Update() {
  _lifeTime -= engine::Time::deltaTime();
  if (_lifeTime >= 0.0f) return;
  _canUse = true;
  gameObject()->SetActive(false);
  _lifeTime = kLifeTime;
}
