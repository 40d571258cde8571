/*
 * Plays the fail label's animation from a clock that runs only while the label is shown.
 * LateUpdate watches the label, starts the clock at 0 on the first frame it sees it, refreshes the
 * loss reason and calls Pose, which works out the banner's place from the clock alone. Hiding the
 * label or this object resets the clock.
 */
#include "game/gameflow/LevelFailedScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Time.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<LevelFailedScreen>("LevelFailedScreen")
      .Field("label", &LevelFailedScreen::label)
      .Field("banner", &LevelFailedScreen::banner)
      .Field("reason", &LevelFailedScreen::reason);
});

constexpr float kDropSeconds = 0.22f;
constexpr float kShakeSeconds = 0.35f;
constexpr float kDropPixels = 70.0f;
constexpr float kShakePixels = 14.0f;
constexpr float kShakes = 3.0f;
}  // namespace

void LevelFailedScreen::LateUpdate() {
  const engine::GameObject* shown = label.Get();
  if (!shown || !shown->activeInHierarchy()) {
    if (_clock >= 0.0f) {
      _clock = -1.0f;
      Pose();
    }
    return;
  }
  _clock = _clock < 0.0f ? 0.0f : _clock + engine::Time::deltaTime();
  // The reason as the controller has it, written only when it changes.
  const Manager* manager = Manager::Instance.Get();
  const LossReason now = manager ? manager->lossReason : LossReason::EnemyReachedYou;
  // _said forces the first write: a first reason equal to the initial _saying would otherwise look
  // unchanged.
  if (engine::Text* line = reason.Get(); line && (!_said || now != _saying)) {
    line->text = std::string(LossReasonText(now));
    _saying = now;
    _said = true;
  }
  Pose();
}

void LevelFailedScreen::OnDisable() {
  _clock = -1.0f;
  Pose();
}

void LevelFailedScreen::Pose() {
  engine::RectTransform* rect = banner.Get();
  if (!rect) return;
  // Falls into place, then shakes its head: no. Hidden, it waits up where it falls from.
  const float t = std::max(_clock, 0.0f);
  const float drop = std::clamp(t / kDropSeconds, 0.0f, 1.0f);
  // Squared, so the fall slows as it lands: halfway, at 0.11 s, the banner is 70 * 0.25 = 17.5
  // above its place.
  const float fall = kDropPixels * (1.0f - drop) * (1.0f - drop);
  const float shake = std::clamp((t - kDropSeconds) / kShakeSeconds, 0.0f, 1.0f);
  // Three full swings that shrink to nothing: a quarter of the way through, the offset is 14 * -1
  // * 0.75 = -10.5.
  const float side =
      shake > 0.0f && shake < 1.0f ? kShakePixels * std::sin(shake * 6.2831853f * kShakes) * (1.0f - shake) : 0.0f;
  rect->transform()->SetLocalPosition({side, fall, 0.0f});
}
