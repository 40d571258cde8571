#include "game/gameflow/LevelFailedScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/gameflow/LossReason.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<LevelFailedScreen>("LevelFailedScreen")
      .Field("banner", &LevelFailedScreen::banner)
      .Field("reason", &LevelFailedScreen::reason);
});

constexpr float kDropSeconds = 0.22f;
constexpr float kShakeSeconds = 0.35f;
constexpr float kDropPixels = 70.0f;
constexpr float kShakePixels = 14.0f;
}  // namespace

void LevelFailedScreen::OnEnable() {
  _clock = 0.0f;
  if (engine::Text* line = reason.Get()) {
    const Manager* manager = Manager::Instance.Get();
    line->text = std::string(LossReasonText(manager ? manager->lossReason : LossReason::EnemyReachedYou));
  }
  Animate();
}

void LevelFailedScreen::Update() {
  _clock += engine::Time::deltaTime();
  Animate();
}

void LevelFailedScreen::Animate() {
  engine::RectTransform* rect = banner.Get();
  if (!rect) return;
  // Falls into place, then shakes its head: no.
  const float drop = std::clamp(_clock / kDropSeconds, 0.0f, 1.0f);
  const float fall = kDropPixels * (1.0f - drop) * (1.0f - drop);
  const float shake = std::clamp((_clock - kDropSeconds) / kShakeSeconds, 0.0f, 1.0f);
  const float side = shake > 0.0f && shake < 1.0f ? kShakePixels * std::sin(shake * 6.2831853f * 3.0f) * (1.0f - shake) : 0.0f;
  rect->transform()->SetLocalPosition({side, fall, 0.0f});
}
