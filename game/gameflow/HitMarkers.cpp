/*
 * Pairs two separate streams, bullets that stop and targets that pop, and draws the outcome as
 * marks. Follow compares each bullet with what was last noted for its slot and files a touch when
 * a flight ends, while OnHit only queues the time of a pop. Settle joins pops to touches and turns
 * leftovers and far flyers into misses through ShowMark, and Animate places the marks. All times
 * come from _clock, and a frame runs Follow before Settle because Settle reads the touches and the
 * count Follow has just made.
 */
#include "game/gameflow/HitMarkers.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/combat/Enemy.h"
#include "game/combat/HitReport.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<HitMarkers>("HitMarkers")
      .Field("hitMarks", &HitMarkers::hitMarks)
      .Field("missMarks", &HitMarkers::missMarks)
      .Field("showSeconds", &HitMarkers::showSeconds)
      .Field("hitWindow", &HitMarkers::hitWindow)
      .Field("missBeyond", &HitMarkers::missBeyond);
  // Balloons and rockets popped by a bullet tell the marks through the level's own hook.
  HitReport::SetListener(&HitMarkers::OnHit);
});

constexpr size_t kShotRoom = 512;     // more bullets than the gun ever keeps (a held automatic, 300 at most)
constexpr float kFigureReach = 4.0f;  // a figure's balloons stand this far round its spine
constexpr float kBossReach = 16.0f;   // and a boss's this far round its root
constexpr float kPopSeconds = 0.08f;  // a mark springs to its size this fast

void SetActive(engine::RectTransform* rect, bool on) {
  if (rect && rect->gameObject()->activeSelf() != on) rect->gameObject()->SetActive(on);
}
}  // namespace

void HitMarkers::Awake() {
  if (!instance) instance = this;
  _shots.reserve(kShotRoom);
  _hits.assign(hitMarks.size(), Mark{});
  _misses.assign(missMarks.size(), Mark{});
}

void HitMarkers::OnDestroy() {
  if (instance.Get() == this) instance = engine::Ref<HitMarkers>();
}

void HitMarkers::OnEnable() {
  // The flag stays false while the bus is missing, so a later enable tries again, and a second
  // enable cannot add the listener twice.
  if (_subscribed) return;
  if (EventManager* events = EventManager::Instance().Get()) {
    events->BossOnHit.Add(this, &HitMarkers::OnBossHit);
    _subscribed = true;
  }
}

void HitMarkers::OnDisable() {
  if (_subscribed)
    if (EventManager* events = EventManager::Instance().Get()) {
      events->BossOnHit.Remove(this, &HitMarkers::OnBossHit);
    }
  _subscribed = false;
  for (auto& m : hitMarks) SetActive(m.Get(), false);
  for (auto& m : missMarks) SetActive(m.Get(), false);
  for (Mark& m : _hits) m.on = false;
  for (Mark& m : _misses) m.on = false;
  for (Touch& t : _touches) t.waiting = false;
}

void HitMarkers::OnHit() {
  HitMarkers* self = instance.Get();
  if (!self || !self->isActiveAndEnabled()) return;
  if (self->_pendingCount == static_cast<int>(self->_pending.size())) return;  // a cascade: enough marks
  // A pop brings no place, only its time, and may be reported before Follow has noted the touch
  // that caused it, so the matching waits for Settle.
  self->_pending[static_cast<size_t>(self->_pendingCount++)] = self->_clock;
}

void HitMarkers::OnBossHit() { OnHit(); }

void HitMarkers::LateUpdate() {
  _clock += engine::Time::deltaTime();
  const Manager* manager = Manager::Instance.Get();
  const BulletManager* bullets = manager ? manager->_bulletManager.Get() : nullptr;
  if (bullets) {
    Follow(*bullets, _clock);
    Settle(*bullets, _clock);
  }
  Animate(hitMarks, _hits, 1.6f);
  Animate(missMarks, _misses, 0.6f);
}

// Follow may run several times in a frame: a landed shot has flying cleared, so its touch is filed
// once.
void HitMarkers::BeforeShot() {
  HitMarkers* self = instance.Get();
  if (!self || !self->isActiveAndEnabled()) return;
  const Manager* manager = Manager::Instance.Get();
  if (const BulletManager* bullets = manager ? manager->_bulletManager.Get() : nullptr)
    self->Follow(*bullets, self->_clock);
}

// Notes each bullet's new shot, and where each shot that ended on a contact touched.
void HitMarkers::Follow(const BulletManager& bullets, float now) {
  const auto& list = bullets.bullets();
  if (_shots.size() < list.size()) _shots.resize(list.size());
  _flyingOpen = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Bullet* bullet = list[i].Get();
    Shot& s = _shots[i];
    if (!bullet) {
      s = Shot{};
      continue;
    }
    if (bullet->shot() != s.shot) {
      // A new number means the bullet was taken again since the last pass. If it is already idle
      // by now, the shot starts closed and yields no mark.
      s = Shot{bullet->shot(), !bullet->CanUse(), !bullet->CanUse()};
      _flyingOpen += s.open;
      continue;
    }
    // Passes over shots that ended earlier and shots still in the air; what remains is the single
    // pass in which flight turns to idle.
    if (!s.flying || !bullet->CanUse()) {
      _flyingOpen += s.flying && s.open;
      continue;
    }
    s.flying = false;
    // A bullet at the end of its life has touched nothing; one already called a miss stays one.
    if (!s.open || bullet->lifeTime() < 0.0f) continue;
    s.open = false;
    Touch& t = _touches[static_cast<size_t>(_nextTouch)];
    _nextTouch = (_nextTouch + 1) % static_cast<int>(_touches.size());
    if (t.waiting) ShowMark(false, t.where);  // pushed out by newer touches: no pop came for it
    t = Touch{now, bullet->transform()->position(), true};
  }
}

// Matches pops to the shots that touched something, and calls the rest misses.
void HitMarkers::Settle(const BulletManager& bullets, float now) {
  // Pops that stay are packed to the front in place; kept is at most p, so no unread entry is
  // overwritten.
  int kept = 0;
  for (int p = 0; p < _pendingCount; ++p) {
    // The oldest touch still inside the window wins. With touches at 1.00 and 1.05, a first pop
    // marks the 1.00 one and a second pop the other.
    Touch* match = nullptr;
    for (Touch& t : _touches)
      if (t.waiting && now - t.at <= hitWindow && (!match || t.at < match->at)) match = &t;
    if (match) {
      match->waiting = false;
      ShowMark(true, match->where);
    } else if (now - _pending[static_cast<size_t>(p)] < hitWindow) {
      _pending[static_cast<size_t>(kept++)] = _pending[static_cast<size_t>(p)];  // its shot may touch yet
    }
  }
  _pendingCount = kept;
  // Runs after the pops have chosen, and uses > where the match uses <=, so a touch exactly
  // hitWindow old can still become a hit.
  for (Touch& t : _touches)
    if (t.waiting && now - t.at > hitWindow) {
      t.waiting = false;
      ShowMark(false, t.where);
    }

  if (_flyingOpen == 0) return;
  const Manager* manager = Manager::Instance.Get();
  const engine::Camera* camera = manager ? manager->mainCamera.Get() : nullptr;
  if (!camera) camera = engine::Camera::Main();
  const engine::Vector3 eye = camera ? camera->transform()->position() : engine::Vector3{};
  float reach2 = -1.0f;  // the reach squared, worked out once, when a flying shot needs it
  const auto& list = bullets.bullets();
  for (size_t i = 0; i < _shots.size() && i < list.size(); ++i) {
    Shot& s = _shots[i];
    const Bullet* bullet = list[i].Get();
    if (!s.open || !s.flying || !bullet || !manager) continue;
    // With the default missBeyond, a farthest spine 40 units away gives 40 + 4 + 5 = 49, so a shot
    // is a miss once its squared distance passes 2401.
    if (reach2 < 0.0f) {
      const float reach = FarthestTarget(*manager, eye) + missBeyond;
      reach2 = reach * reach;
    }
    const engine::Vector3 where = bullet->transform()->position();
    if ((where - eye).SqrMagnitude() > reach2) {
      // Closed but still flying: if it touches something later, Follow files nothing, so one shot
      // cannot get two marks.
      s.open = false;
      ShowMark(false, where);
    }
  }
}

float HitMarkers::FarthestTarget(const Manager& manager, engine::Vector3 eye) {
  float farthest = 0.0f;
  const LevelMapManager* map = manager._mapManager.Get();
  // Without a map or targets the result is 0, which leaves missBeyond alone as the reach.
  if (!map) return farthest;
  for (const auto& ref : map->_enemies) {
    const Enemy* enemy = ref.Get();
    if (!LevelMapManager::IsLive(enemy) || !enemy->_bodySpine) continue;
    farthest = std::max(farthest, (enemy->_bodySpine->transform()->position() - eye).Magnitude() + kFigureReach);
  }
  if (const engine::GameObject* boss = map->_currentBoss.Get())
    farthest = std::max(farthest, (boss->transform()->position() - eye).Magnitude() + kBossReach);
  return farthest;
}

void HitMarkers::ShowMark(bool hit, engine::Vector3 world) {
  std::vector<Mark>& marks = hit ? _hits : _misses;
  int& next = hit ? _nextHit : _nextMiss;
  if (marks.empty()) return;
  Mark& m = marks[static_cast<size_t>(next)];
  next = (next + 1) % static_cast<int>(marks.size());
  m.world = world;
  m.age = 0.0f;
  m.on = true;
  ++(hit ? _hitsShown : _missesShown);
}

void HitMarkers::Animate(const std::vector<engine::Ref<engine::RectTransform>>& pool, std::vector<Mark>& marks,
                         float scaleFrom) {
  const Manager* manager = Manager::Instance.Get();
  const engine::Camera* camera = manager ? manager->mainCamera.Get() : nullptr;
  if (!camera) camera = engine::Camera::Main();
  const float dt = engine::Time::deltaTime();
  for (size_t i = 0; i < marks.size() && i < pool.size(); ++i) {
    Mark& m = marks[i];
    engine::RectTransform* rect = pool[i].Get();
    if (!rect) continue;
    if (m.on) {
      m.age += dt;
      if (m.age >= showSeconds) m.on = false;
    }
    const engine::Vector3 screen = m.on && camera ? camera->WorldToScreenPoint(m.world) : engine::Vector3{};
    // A point behind the camera has no usable screen place; its mark hides but goes on ageing.
    const bool on = m.on && screen.z > 0.0f;
    SetActive(rect, on);
    if (!on) continue;
    rect->anchoredPosition = {screen.x, screen.y};
    // Springs from its first size to its own, then fades over the rest of its time.
    const float grow = std::clamp(m.age / kPopSeconds, 0.0f, 1.0f);
    // Halfway through the spring, at 0.04 s, a hit mark shrinking from 1.6 stands at 1.3 and a
    // miss mark growing from 0.6 stands at 0.8.
    const float s = scaleFrom + (1.0f - scaleFrom) * grow;
    rect->transform()->SetLocalScale({s, s, 1.0f});
    if (auto* image = rect->gameObject()->GetComponent<engine::Image>()) {
      // With showSeconds 0.45, age 0.265 gives 0.185 / 0.37 = 0.5, so half alpha. The test avoids
      // dividing by zero or less when the whole life is no longer than the spring.
      const float fade = showSeconds > kPopSeconds ? (m.age - kPopSeconds) / (showSeconds - kPopSeconds) : 1.0f;
      image->color.a = 1.0f - std::clamp(fade, 0.0f, 1.0f);
    }
  }
}
