#include "game/gameflow/TapHint.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Camera.h"
#include "game/combat/Balloon.h"
#include "game/combat/Enemy.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<TapHint>("TapHint")
      .Field("hand", &TapHint::hand)
      .Field("ripple", &TapHint::ripple)
      .Field("label", &TapHint::label)
      .Field("level", &TapHint::level)
      .Field("cycleSeconds", &TapHint::cycleSeconds)
      .Field("pressPixels", &TapHint::pressPixels)
      .Field("labelHeight", &TapHint::labelHeight);
});

constexpr float kPi = 3.14159265f;
// Parts of a tap cycle: the finger moves in, rests pressed, comes back out; the ring spreads from the
// press on.
constexpr float kPressStart = 0.35f, kPressEnd = 0.55f, kReleaseEnd = 0.75f;
constexpr float kRingSeconds = 0.45f;

void SetActive(const engine::Ref<engine::RectTransform>& part, bool active) {
  if (engine::RectTransform* rect = part.Get())
    if (rect->gameObject()->activeSelf() != active) rect->gameObject()->SetActive(active);
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
}  // namespace

const Balloon* TapHint::target() const { return _target.Get(); }

void TapHint::Awake() {
  if (!instance) instance = this;
}

void TapHint::OnDestroy() {
  if (instance.Get() == this) instance = engine::Ref<TapHint>();
}

void TapHint::Start() {
  _done = engine::KeyValueStore::Instance().HasKey(KEY_FIRST_SHOT_DONE);
  if (engine::RectTransform* rect = ripple.Get()) _rippleImage = rect->gameObject()->GetComponent<engine::Image>();
}

void TapHint::OnShot() {
  TapHint* hint = instance.Get();
  if (!hint || hint->_done) return;
  hint->_done = true;
  // Only its level can show it, and no level after the first is reached without a shot: a shot
  // elsewhere (a store from before the hint) has nothing to end and writes nothing.
  if (Manager::level_number == hint->level) engine::KeyValueStore::Instance().SetInt(KEY_FIRST_SHOT_DONE, 1);
  hint->Show(false);
}

void TapHint::Show(bool show) {
  if (!show) _target = engine::Ref<Balloon>();
  if (show == _shown) return;
  _shown = show;
  SetActive(hand, show);
  SetActive(ripple, show);
  SetActive(label, show);
  _clock = 0.0f;
}

Balloon* TapHint::PickTarget(const Manager& manager) const {
  LevelMapManager* map = manager._mapManager.Get();
  if (!map) return nullptr;
  Enemy* enemy = map->_nearestEnemy.Get();
  if (!enemy || !LevelMapManager::IsLive(enemy)) {
    enemy = nullptr;
    for (const auto& e : map->_enemies)
      if (LevelMapManager::IsLive(e.Get())) {
        enemy = e.Get();
        break;
      }
  }
  if (!enemy) return nullptr;
  Balloon* first = nullptr;
  for (const auto& b : enemy->_balloonBodys) {
    Balloon* balloon = b.Get();
    if (!balloon || balloon->isExploded) continue;
    if (balloon->GetBodyBalloon()) return balloon;
    if (!first) first = balloon;
  }
  return first;
}

void TapHint::LateUpdate() {
  if (_done && !_shown) return;  // over for good
  const Manager* manager = Manager::Instance.Get();
  // Only on its level, while play runs: not under a panel, nor in the waits after a win or a loss.
  const bool playing = manager && !_done && Manager::level_number == level && !manager->isPaused() &&
                       engine::Time::timeScale() > 0.0f && !manager->is_reseting_level && !manager->is_winning_level;
  Balloon* balloon = playing ? PickTarget(*manager) : nullptr;
  const engine::Camera* camera = manager ? manager->mainCamera.Get() : nullptr;
  if (!camera) camera = engine::Camera::Main();
  if (!balloon || !camera) return Show(false);
  const engine::Vector3 screen = camera->WorldToScreenPoint(balloon->transform()->position());
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  if (screen.z <= 0.0f || screen.x < 0.0f || screen.x > w || screen.y < 0.0f || screen.y > h) return Show(false);
  Show(true);
  _target = balloon;
  _clock += engine::Time::deltaTime();
  Place({screen.x, screen.y});
}

void TapHint::Place(engine::Vector2 balloon) {
  const float phase = cycleSeconds > 0.0f ? std::fmod(_clock, cycleSeconds) / cycleSeconds : 0.0f;
  // 0 lifted, 1 pressed on the balloon.
  const float press = phase < kPressStart   ? 0.0f
                      : phase < kPressEnd   ? Smooth((phase - kPressStart) / (kPressEnd - kPressStart) * 2.0f)
                      : phase < kReleaseEnd ? 1.0f - Smooth((phase - kPressEnd) / (kReleaseEnd - kPressEnd))
                                            : 0.0f;
  if (engine::RectTransform* rect = hand.Get()) {
    // The fingertip hovers a little below and right of the balloon's middle and moves in to tap.
    const float lift = pressPixels * (1.0f - press);
    rect->anchoredPosition = {balloon.x + lift * 0.5f, balloon.y - lift};
    const float s = 1.0f - 0.08f * press;
    rect->transform()->SetLocalScale({s, s, 1.0f});
  }
  if (engine::RectTransform* rect = ripple.Get()) {
    const float since = (phase - kPressStart) * cycleSeconds;
    const float u = since >= 0.0f ? std::clamp(since / kRingSeconds, 0.0f, 1.0f) : 1.0f;
    rect->anchoredPosition = balloon;
    const float s = 0.35f + 0.9f * u;
    rect->transform()->SetLocalScale({s, s, 1.0f});
    if (engine::Image* image = _rippleImage.Get()) image->color.a = 0.9f * (1.0f - u);
  }
  if (engine::RectTransform* rect = label.Get()) {
    // A slow breath so the line catches the eye without jumping.
    const float s = 1.0f + 0.04f * std::sin(2.0f * kPi * _clock / (2.0f * cycleSeconds));
    // Low in the middle, clear of the figures it is about.
    rect->anchoredPosition = {static_cast<float>(engine::Screen::width()) * 0.5f, labelHeight};
    rect->transform()->SetLocalScale({s, s, 1.0f});
  }
}
