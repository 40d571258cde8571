#include "game/gameflow/DangerCue.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Enemy.h"
#include "game/combat/RocketManager.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<DangerCue>("DangerCue")
      .Field("vignette", &DangerCue::vignette)
      .Field("mark", &DangerCue::mark)
      .Field("startShare", &DangerCue::startShare)
      .Field("fullShare", &DangerCue::fullShare)
      .Field("maxAlpha", &DangerCue::maxAlpha)
      .Field("markAside", &DangerCue::markAside)
      .Field("markAbove", &DangerCue::markAbove);
});

constexpr float kTwoPi = 6.2831853f;
constexpr float kCalmBeats = 1.0f, kPanicBeats = 2.6f;  // beats per second at no and at full danger

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A walking figure still on its way: its spine, or none.
const engine::Transform* WalkerSpine(const Enemy* enemy) {
  if (!LevelMapManager::IsLive(enemy) || enemy->_cur_state != Enemy::CurrentState::Walking || enemy->isDetached ||
      enemy->headDetach)
    return nullptr;
  const engine::Rigidbody* spine = enemy->_bodySpine.Get();
  return spine ? spine->transform() : nullptr;
}
}  // namespace

float DangerCue::DangerOf(const engine::Transform& who, float distance) {
  Seen* slot = nullptr;
  for (Seen& s : _seen) {
    if (s.who.Get() == &who) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    // A new threat takes a slot whose threat is gone, else the first.
    slot = &_seen[0];
    for (Seen& s : _seen)
      if (!s.who) {
        slot = &s;
        break;
      }
    slot->who = const_cast<engine::Transform*>(&who);
    slot->firstDistance = distance;
    slot->most = 0.0f;
  }
  if (slot->firstDistance <= 0.0f || startShare <= fullShare) return 0.0f;
  const float share = distance / slot->firstDistance;
  slot->most = std::max(slot->most, Smooth((startShare - share) / (startShare - fullShare)));
  return slot->most;
}

RocketManager* DangerCue::Rockets() {
  if (!_rockets) _rockets = engine::GameObject::FindObjectOfType<RocketManager>();
  return _rockets.Get();
}

void DangerCue::LateUpdate() {
  const Manager* manager = Manager::Instance.Get();
  const engine::GameObject* boxObject = manager ? manager->BoxPlayer.Get() : nullptr;
  // No danger to read while the level ends or a panel holds the game.
  if (!boxObject || manager->is_reseting_level || manager->is_winning_level || manager->isPaused()) return Hide();
  const engine::Vector3 box = boxObject->transform()->position();

  float worst = 0.0f;
  const engine::Transform* threat = nullptr;
  auto consider = [&](const engine::Transform* who) {
    if (!who) return;
    const float d = DangerOf(*who, (who->position() - box).Magnitude());
    if (d > worst || !threat) {
      worst = std::max(worst, d);
      threat = who;
    }
  };
  if (const LevelMapManager* map = manager->_mapManager.Get())
    for (const auto& enemy : map->_enemies) consider(WalkerSpine(enemy.Get()));
  if (Manager::is_boss_mode)
    if (RocketManager* rockets = Rockets())
      for (const auto& ref : rockets->rocketListIngame()) {
        const BalloonRocket* rocket = ref.Get();
        // Only a rocket on its homing leg is coming for the player.
        if (rocket && !rocket->canUse && rocket->gameObject()->activeInHierarchy() &&
            rocket->_flySpeed == rocket->_flySpeedStep2)
          consider(rocket->transform());
      }
  Show(worst, threat, *manager);
}

void DangerCue::Show(float danger, const engine::Transform* threat, const Manager& manager) {
  // Calm, and shown calm already: nothing to draw.
  if (danger <= 0.0f && _danger <= 0.0f) {
    _threat = const_cast<engine::Transform*>(threat);
    return;
  }
  _danger = danger;
  _threat = const_cast<engine::Transform*>(threat);
  _beat += engine::Time::deltaTime() * (kCalmBeats + (kPanicBeats - kCalmBeats) * danger);
  _beat -= std::floor(_beat);
  // The pulse grows with the danger: a steady glow while it is low, a heartbeat near the end.
  const float pulse = 1.0f - 0.35f * danger * (0.5f + 0.5f * std::cos(kTwoPi * _beat));
  // The edge may sit on this object itself: it goes clear, never away (a clear image is not drawn).
  if (engine::Image* edge = vignette.Get()) edge->color.a = maxAlpha * danger * pulse;
  engine::RectTransform* sign = mark.Get();
  if (!sign) return;
  const engine::Camera* camera = manager.mainCamera.Get();
  if (!camera) camera = engine::Camera::Main();
  const engine::Vector3 screen = threat && camera ? camera->WorldToScreenPoint(threat->position()) : engine::Vector3{};
  const bool on = danger > 0.05f && screen.z > 0.0f;
  if (sign->gameObject()->activeSelf() != on) sign->gameObject()->SetActive(on);
  if (!on) return;
  sign->anchoredPosition = {screen.x + markAside, screen.y + markAbove};
  const float s = (0.7f + 0.5f * danger) * (1.0f + 0.12f * danger * (0.5f + 0.5f * std::cos(kTwoPi * _beat)));
  sign->transform()->SetLocalScale({s, s, 1.0f});
}

void DangerCue::Hide() {
  _danger = 0.0f;
  _threat = engine::Ref<engine::Transform>();
  if (engine::Image* edge = vignette.Get()) edge->color.a = 0.0f;
  if (engine::RectTransform* sign = mark.Get())
    if (sign->gameObject()->activeSelf()) sign->gameObject()->SetActive(false);
}

void DangerCue::OnDisable() { Hide(); }
