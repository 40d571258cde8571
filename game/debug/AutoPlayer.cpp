#include "game/debug/AutoPlayer.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/combat/Balloon.h"
#include "game/combat/Enemy.h"
#include "game/core/EventManager.h"
#include "game/gameflow/Manager.h"
#include "engine/core/Log.h"
#include "game/combat/BulletManager.h"
#include "game/combat/Bullet.h"
#include <cstdlib>
#include <fmt/format.h>

using engine::Vector2;
using engine::Vector3;

namespace {
// Where Manager aims: the world point under the touch at this depth in front of the camera.
constexpr float kAimDepth = 100.0f;
// Stay clear of the screen's edges, where the HUD buttons sit.
constexpr float kScreenMargin = 0.04f;
}  // namespace

void AutoPlayer::OnEnable() {
  if (auto* bus = EventManager::Instance().Get()) {
    bus->balloonExplode.Add(this, &AutoPlayer::OnBalloonExplode);
    _subscribed = true;
  }
}

void AutoPlayer::OnDisable() {
  if (_subscribed)
    if (auto* bus = EventManager::Instance().Get()) bus->balloonExplode.Remove(this, &AutoPlayer::OnBalloonExplode);
  _subscribed = false;
  if (_down) engine::InputScript::SetPointer(Vector2(0, 0), false);
  _down = false;
}

void AutoPlayer::OnBalloonExplode(int, BalloonBodyPart) { ++_stats.pops; }

bool AutoPlayer::AimPoint(const Vector3& muzzle, const Vector3& target, Vector2& screen) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  // The bullet's impulse is the aim point's own coordinates, so it flies parallel to the aim point's
  // position vector: pick the point at aim depth along the muzzle-to-target direction.
  const Vector3 forward = camera->transform()->forward();
  const Vector3 toTarget = target - muzzle;
  const float along = Vector3::Dot(toTarget, forward);
  if (along <= 1e-3f) return false;
  const float scale = (kAimDepth + Vector3::Dot(camera->transform()->position(), forward)) / along;
  const Vector3 aim = toTarget * scale;
  const Vector3 s = camera->WorldToScreenPoint(aim);
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  if (s.z <= 0 || s.x < w * kScreenMargin || s.x > w * (1 - kScreenMargin) || s.y < h * kScreenMargin ||
      s.y > h * (1 - kScreenMargin))
    return false;
  screen = Vector2(s.x, s.y);
  return true;
}

Balloon* AutoPlayer::PickTarget() const {
  // The most urgent enemy is the one nearest the player's box; of its balloons, the lowest first,
  // since the legs reach the box first.
  engine::GameObject* box = engine::GameObject::Find("Box_Player");
  const Vector3 boxPos = box ? box->transform()->position() : Vector3(0, 0, 0);
  Manager* manager = Manager::Instance.Get();
  const Vector3 muzzle = manager && manager->muzzleTransform ? manager->muzzleTransform->position() : Vector3(0, 0, 0);
  Balloon* best = nullptr;
  float bestEnemy = std::numeric_limits<float>::max(), bestHeight = std::numeric_limits<float>::max();
  for (Balloon* b : engine::GameObject::FindObjectsOfType<Balloon>()) {
    if (b->isExploded || !b->isActiveAndEnabled()) continue;
    Vector2 screen;
    const Vector3 pos = b->transform()->position();
    if (!AimPoint(muzzle, pos, screen)) {
      if (std::getenv("BOTDBG") && engine::Time::frameCount() % 30 == 0) {
        engine::Camera* c = engine::Camera::main();
        Vector3 s = c->WorldToScreenPoint(pos);
        engine::Log::InfoF("BOTDBG   reject {} at {:.2f},{:.2f},{:.2f} direct screen {:.0f},{:.0f},{:.1f} muzzle {:.2f},{:.2f},{:.2f} cam {:.2f},{:.2f},{:.2f} fwd {:.2f},{:.2f},{:.2f}", b->gameObject()->name(), pos.x,pos.y,pos.z, s.x,s.y,s.z, muzzle.x,muzzle.y,muzzle.z, c->transform()->position().x, c->transform()->position().y, c->transform()->position().z, c->transform()->forward().x, c->transform()->forward().y, c->transform()->forward().z);
      }
      continue;
    }
    Enemy* enemy = b->_enemy.Get();
    const Vector3 anchor = enemy ? enemy->transform()->position() : pos;
    const float enemyDistance = (anchor - boxPos).Magnitude();
    if (enemyDistance < bestEnemy - 0.01f || (enemyDistance <= bestEnemy + 0.01f && pos.y < bestHeight)) {
      best = b;
      bestEnemy = enemyDistance;
      bestHeight = pos.y;
    }
  }
  return best;
}

int AutoPlayer::TapInterval() const {
  switch (Manager::gun_type) {
    case GunType::AK: return tapIntervalAuto;
    case GunType::SHOTGUN: return tapIntervalShotgun;
    default: return tapIntervalSingle;
  }
}

void AutoPlayer::TrackLevel() {
  Manager* manager = Manager::Instance.Get();
  if (!manager) return;
  if (_sessionWins < 0) {
    _sessionWins = Manager::sessionLevel;
    _level = Manager::level_number;
    _levelStart = engine::Time::time();
  }
  if (Manager::sessionLevel != _sessionWins) {
    _sessionWins = Manager::sessionLevel;
    ++_stats.levelsWon;
    if (onLevelFinished) onLevelFinished(_level, true, engine::Time::time() - _levelStart);
  }
  const bool resetting = manager->is_reseting_level;
  if (resetting && !_resetting) {
    ++_stats.levelsLost;
    if (onLevelFinished) onLevelFinished(_level, false, engine::Time::time() - _levelStart);
  }
  // A new level, or the same one rebuilt after a loss, starts a new attempt.
  if (Manager::level_number != _level || (_resetting && !resetting)) {
    _level = Manager::level_number;
    _levelStart = engine::Time::time();
  }
  _resetting = resetting;
}

static engine::Ref<Balloon> g_dbgTarget;
void AutoPlayer::Update() {
  TrackLevel();
  static bool dbg = std::getenv("BOTDBG") != nullptr;
  if (dbg) {
    Manager* m = Manager::Instance.Get();
    BulletManager* bm = m ? m->_bulletManager.Get() : nullptr;
    if (bm) {
      static engine::Ref<Balloon> tgt[512]; static float mind[512]; static bool live[512]; static Vector3 hitAt[512];
      const auto& bs = bm->bullets();
      for (size_t i = 0; i < bs.size() && i < 512; ++i) { Bullet* b = bs[i].Get(); if (!b) continue;
        bool act = !b->CanUse();
        if (act && b->lifeTime() > 2.5f - 1.5f * engine::Time::deltaTime()) { tgt[i] = g_dbgTarget; mind[i] = 1e9f; live[i] = true; }
        if (act && live[i] && tgt[i]) { float d = (b->transform()->position() - tgt[i]->transform()->position()).Magnitude(); if (d < mind[i]) { mind[i] = d; hitAt[i] = b->transform()->position(); } }
        if (!act && live[i]) { live[i] = false; engine::Log::InfoF("BOTDBG bullet {} target {} closest {:.2f} at {:.2f},{:.2f},{:.2f} life {:.2f}", i, tgt[i] ? tgt[i]->gameObject()->name() : std::string("gone"), mind[i], hitAt[i].x, hitAt[i].y, hitAt[i].z, b->lifeTime()); }
      }
    }
    if (engine::Time::frameCount() % 30 == 0) {
      int enemies = 0; std::string es;
      for (Enemy* e : engine::GameObject::FindObjectsOfType<Enemy>()) { ++enemies; auto p = e->_bodySpine ? e->_bodySpine->transform()->position() : Vector3(); es += fmt::format(" [{:.1f},{:.1f},{:.1f} st{} det{} bal{}]", p.x,p.y,p.z, (int)e->_cur_state, e->isDetached, e->_balloonBodys.size()); }
      engine::Log::InfoF("BOTDBG f{} t{:.2f} paused{} enemies{}{} gun{}", engine::Time::frameCount(), engine::Time::time(), m ? m->isPaused() : -1, enemies, es, (int)Manager::gun_type);
    }
  }
  ++_framesSinceTap;
  if (_down) {  // a tap is one frame down, then up
    engine::InputScript::SetPointer(Vector2(0, 0), false);
    _down = false;
    return;
  }
  Manager* manager = Manager::Instance.Get();
  if (!manager || manager->isPaused() || _framesSinceTap < TapInterval()) return;
  Balloon* target = PickTarget();
  if (!target) { if (dbg && engine::Time::frameCount()%30==0) engine::Log::Info("BOTDBG no target"); return; }
  if (dbg) {
    g_dbgTarget = target;
    auto p = target->transform()->position();
    engine::Log::InfoF("BOTDBG shoot f{} target {} part {} at {:.2f},{:.2f},{:.2f}", engine::Time::frameCount(), target->gameObject()->name(), (int)target->BodyPart, p.x,p.y,p.z);
  }
  Vector2 screen;
  const Vector3 muzzle = manager->muzzleTransform ? manager->muzzleTransform->position() : Vector3(0, 0, 0);
  if (!AimPoint(muzzle, target->transform()->position(), screen)) return;
  engine::InputScript::SetPointer(screen, true);
  _down = true;
  _framesSinceTap = 0;
  ++_stats.shots;
}
