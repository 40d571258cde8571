#include "game/debug/AutoPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Boss.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/combat/Enemy.h"
#include "game/combat/MiniBalloon.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/Manager.h"
#include "game/settings/SettingPanel.h"
#include "game/weapons/RewardSceneManager.h"
#include "platform/mediation/AdOverlay.h"
#include "platform/mediation/SimulatedMediationSdk.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Where the gun aims: the world point under the touch at this depth in front of the camera.
constexpr float kAimDepth = 100.0f;
// A touch keeps this many pixels clear of the screen's edges and of the HUD buttons.
constexpr float kFingerMargin = 8.0f;
// The bullet's kick until the bot has seen a bullet (the template's default, for a body of mass 1).
constexpr float kDefaultBulletSpeed = 40.0f;
// A held automatic gun fires on the touch-down and then every fourth frame.
constexpr int kAutoShotEvery = 4;
// After a bullet should have reached its balloon, the pop shows 0.1 s later; give it a frame more.
constexpr double kPopWait = 0.12;
// Aiming moves the muzzle and the muzzle moves the aim: a few rounds settle both.
constexpr int kAimRounds = 3;
// The field is scanned again this often, and at once when a level is built.
constexpr int64_t kRescanFrames = 10;

// Every component of type T in the loaded scenes, into `out` (raw, for this call), reusing its storage.
template <class T>
void CollectAll(std::vector<T*>& out) {
  out.clear();
  for (engine::Scene* s : engine::SceneManager::loadedScenes())
    for (engine::Transform* root : s->roots()) root->gameObject()->CollectInChildren(out, false);
}

template <class T>
void Keep(const std::vector<T*>& found, std::vector<engine::Ref<T>>& kept) {
  kept.clear();
  for (T* t : found) kept.emplace_back(t);
}

// A walker nearer the player's box than this (across the ground) may be stopped by its body balloon
// alone, while its head balloon is out of reach. Farther off it is knocked back instead: a figure
// stopped that way floats off on its head balloon and, stopped this near the gun, may hang where no
// touch can reach that balloon.
constexpr float kCloseWalker = 6.0f;
// Rockets rank before every walker (whose rank is its distance to the box).
constexpr float kRocketFirst = 1000.0f;

bool Live(const MiniBalloon* b) { return b && !b->isExploded && b->isActiveAndEnabled(); }
bool Flying(const BalloonRocket* r) { return r && !r->canUse && r->isActiveAndEnabled(); }

// A template's instance may carry a copy suffix; the boss is named after its template.
std::string BossName(const engine::GameObject& boss) {
  std::string name = boss.name();
  if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
  return name;
}

enum class Role { Walker = 0, Floating = 1, Waiting = 2 };

Role RoleOf(const Enemy* enemy) {
  if (!enemy || enemy->isDetached || enemy->headDetach) return Role::Floating;
  return enemy->_cur_state == Enemy::CurrentState::Walking ? Role::Walker : Role::Waiting;
}

const Balloon* BalloonOn(const Enemy& enemy, bool body) {
  for (const auto& ref : enemy._balloonBodys)
    if (const Balloon* b = ref.Get(); b && !b->isExploded && (body ? b->GetBodyBalloon() : b->GetHeadBalloon()))
      return b;
  return nullptr;
}

float GroundDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

const engine::Camera* CameraOf(const Manager& manager) { return manager.mainCamera.Get(); }

// Bullet speed per unit of the aim point's distance from the world origin (the kick is the aim
// point's coordinates scaled), as the bullets in the gun show it.
float SpeedPerAimUnit(const Manager& manager) {
  for (const auto& ref : manager._bulletManager->bullets())
    if (const Bullet* b = ref.Get()) {
      const float mass = b->_rigidbody->mass > 0 ? b->_rigidbody->mass : 1.0f;
      return b->bulletSpeed / 100.0f / mass;
    }
  return kDefaultBulletSpeed / 100.0f;
}

}  // namespace

void AutoPlayer::OnEnable() {
  // Room for a crowded field from the start (a boss of small balloons has a few hundred), so the
  // scans and the choice grow nothing in the middle of play.
  constexpr size_t kRoom = 512;
  _foundBalloons.reserve(kRoom);
  _foundEnemies.reserve(kRoom);
  _foundMinis.reserve(kRoom);
  _balloons.reserve(kRoom);
  _enemies.reserve(kRoom);
  _minis.reserve(kRoom);
  _candidates.reserve(kRoom);
  _tracks.Reserve(kRoom);
  _inFlight.Reserve(kRoom);
  if (auto* bus = EventManager::Instance().Get()) {
    bus->balloonExplode.Add(this, &AutoPlayer::OnBalloonExplode);
    _subscribed = true;
  }
  EventDispatcher::Instance()->RegisterListener(EventID::MiniBalloonExplode, this, &AutoPlayer::OnMiniBalloonExplode);
}

void AutoPlayer::OnDisable() {
  if (_subscribed)
    if (auto* bus = EventManager::Instance().Get()) bus->balloonExplode.Remove(this, &AutoPlayer::OnBalloonExplode);
  _subscribed = false;
  EventDispatcher::Instance()->RemoveListener(EventID::MiniBalloonExplode, this, &AutoPlayer::OnMiniBalloonExplode);
  Release();
}

void AutoPlayer::OnBalloonExplode(int, BalloonBodyPart) { ++_stats.pops; }
void AutoPlayer::OnMiniBalloonExplode(const std::any&) { ++_stats.pops; }

void AutoPlayer::NoteBoss() {
  if (!Manager::is_boss_mode || _bossSeen == Manager::level_number) return;
  if (const Boss* boss = engine::GameObject::FindObjectOfType<Boss>()) {
    _bossSeen = Manager::level_number;
    _stats.NoteBoss(BossName(*boss->gameObject()));
  }
}

void AutoPlayer::Stats::NoteBoss(const std::string& name) {
  auto it = std::find_if(bossesMet.begin(), bossesMet.end(), [&](const Boss& b) { return b.name == name; });
  if (it == bossesMet.end()) it = bossesMet.insert(bossesMet.end(), Boss{name, 0});
  ++it->levels;
}

std::string AutoPlayer::Stats::BossSummary() const {
  std::string text;
  for (const Boss& b : bossesMet) text += fmt::format("{}{} ({})", text.empty() ? "" : ", ", b.name, b.levels);
  return text.empty() ? "none" : text;
}

bool AutoPlayer::FinishedLevels(int levels) const {
  const Manager* manager = Manager::Instance.Get();
  return _stats.levelsWon >= levels && manager && !manager->is_winning_level;
}

bool AutoPlayer::TapWhileShown(const engine::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  const engine::RectTransform* rect = button->gameObject()->GetComponent<engine::RectTransform>();
  if (!rect) return false;
  if (_down) {
    Release();
    return true;
  }
  const engine::Rect r = engine::RectTransformUtility::ScreenRect(rect);
  _pointer = Vector2(r.x + r.width / 2, r.y + r.height / 2);
  Touch(_pointer, true);
  _down = true;
  _framesHeld = 0;
  return true;
}

bool AutoPlayer::TakeOffer() {
  const RewardSceneManager* panel = _offerPanel.Get();
  const engine::Button* use = panel ? panel->UseGunButton.Get() : nullptr;
  if (!panel || !panel->TryGunPanel || !panel->TryGunPanel->activeInHierarchy() || !use ||
      !use->gameObject()->activeInHierarchy()) {
    _offerOpen = false;
    return false;
  }
  if (!_offerOpen) {
    _offerOpen = true;
    _takeOffer = _offersSeen++ % 2 == 0;
    _offerTaken = false;
  }
  if (!_takeOffer || _offerTaken) return false;
  const bool pressing = !_down;
  if (!TapWhileShown(use)) return false;
  if (pressing) _offerTaken = true;
  return true;
}

bool AutoPlayer::CloseAd() {
  const auto& sdk = mediation::SimulatedMediationSdk::Instance();
  const mediation::AdOverlay* overlay = sdk.overlay();
  // Only where a person ends the ads (a window's run) is the bot that person.
  if (!mediation::SimulatedMediationSdk::personClosesAds() || !sdk.fullscreen() || !overlay || !overlay->isCloseShown())
    return false;
  if (_down) {
    Release();
    return true;
  }
  _pointer = overlay->CloseButtonCentre();
  engine::InputScript::SetPointer(_pointer, true);
  _down = true;
  _framesHeld = 0;
  return true;
}

bool AutoPlayer::DeclineOffer() {
  const RewardSceneManager* panel = _offerPanel.Get();
  return TapWhileShown(panel ? panel->LaterButton.Get() : nullptr);
}

bool AutoPlayer::CloseRatingPrompt() {
  const Manager* manager = Manager::Instance.Get();
  const SettingPanel* panel = manager ? manager->_settingPanel.Get() : nullptr;
  if (!panel || !panel->rateSuccess || !panel->rateSuccess->activeInHierarchy()) return false;
  return TapWhileShown(panel->closeRateButton.Get());
}

// --- Geometry -------------------------------------------------------------------------------------

std::optional<Vector2> AutoPlayer::AimPoint(const engine::Camera& camera, Vector3 muzzle, Vector3 target) {
  const engine::Transform* eye = camera.transform();
  const Vector3 forward = eye->forward();
  const Vector3 toTarget = target - muzzle;
  const float along = Vector3::Dot(toTarget, forward);
  if (along <= 1e-4f) return std::nullopt;
  // The bullet's kick is the aim point's own coordinates: the aim point must lie along
  // muzzle → target, seen from the world origin, at aim depth in front of the camera.
  const float scale = (kAimDepth + Vector3::Dot(eye->position(), forward)) / along;
  if (scale <= 0) return std::nullopt;
  const Vector3 s = camera.WorldToScreenPoint(toTarget * scale);
  if (s.z <= 0) return std::nullopt;
  return Vector2(s.x, s.y);
}

Vector3 AutoPlayer::MuzzleAfterTurn(const Manager& manager, Vector3 aim) {
  const engine::Transform* muzzle = manager.muzzleTransform.Get();
  if (!muzzle) return Vector3(0, 0, 0);
  const engine::GameObject* pivotObject = manager.GunRotate.Get();
  if (!pivotObject || !muzzle->IsChildOf(pivotObject->transform())) return muzzle->position();
  const engine::Transform* pivot = pivotObject->transform();
  const Vector3 toAim = aim - pivot->position();
  if (toAim.SqrMagnitude() < 1e-12f) return muzzle->position();
  const Vector3 offset = pivot->InverseTransformPoint(muzzle->position());
  // The gun looks at the aim point, then drops the x part of its local turn (as the gun does).
  const engine::Transform* parent = pivot->parent();
  const Quaternion look = Quaternion::LookRotation(toAim, Vector3::Up());
  Quaternion local = parent ? (parent->rotation().Inverse() * look).Normalized() : look;
  local.x = 0.0f;
  const Quaternion turned = parent ? (parent->rotation() * local).Normalized() : local;
  return turned * Vector3::Scale(pivot->lossyScale(), offset) + pivot->position();
}

std::optional<Vector2> AutoPlayer::AimPoint(const Manager& manager, Vector3 target) {
  const engine::Camera* camera = CameraOf(manager);
  Vector3 muzzle = manager.muzzleTransform->position();
  std::optional<Vector2> screen;
  for (int round = 0; round < kAimRounds; ++round) {
    screen = AimPoint(*camera, muzzle, target);
    if (!screen) return std::nullopt;
    muzzle = MuzzleAfterTurn(manager, camera->ScreenToWorldPoint({screen->x, screen->y, kAimDepth}));
  }
  return AimPoint(*camera, muzzle, target);
}

bool AutoPlayer::Fires(const Manager& manager, Vector2 screen) {
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  if (screen.x < kFingerMargin || screen.x > w - kFingerMargin || screen.y < kFingerMargin ||
      screen.y > h - kFingerMargin)
    return false;
  // Touches on the shown buttons go to the UI, not the gun.
  for (const auto* button : {&manager._weaponMenuButton, &manager._replayButton, &manager._settingButton})
    if (const engine::RectTransform* rect = button->Get(); rect && rect->gameObject()->activeInHierarchy()) {
      const engine::Rect r = engine::RectTransformUtility::ScreenRect(rect);
      const engine::Rect near{r.x - kFingerMargin, r.y - kFingerMargin, r.width + 2 * kFingerMargin,
                              r.height + 2 * kFingerMargin};
      if (engine::RectTransformUtility::ContainsInclusive(near, screen)) return false;
    }
  return true;
}

// --- Watching the balloons ------------------------------------------------------------------------

void AutoPlayer::Scan() {
  const int64_t frame = engine::Time::frameCount();
  const bool resetting = Manager::Instance && Manager::Instance->is_reseting_level;
  if (_scanFrame >= 0 && frame - _scanFrame < kRescanFrames && Manager::level_number == _scanLevel &&
      resetting == _scanResetting)
    return;
  _scanFrame = frame;
  _scanLevel = Manager::level_number;
  _scanResetting = resetting;
  CollectAll(_foundBalloons);
  CollectAll(_foundEnemies);
  CollectAll(_foundMinis);
  Keep(_foundBalloons, _balloons);
  Keep(_foundEnemies, _enemies);
  Keep(_foundMinis, _minis);
  if (!_rocketManager)
    if (engine::GameObject* go = engine::GameObject::Find("RocketManager"))
      _rocketManager = go->GetComponent<RocketManager>();
  if (!_offerPanel) _offerPanel = engine::GameObject::FindObjectOfType<RewardSceneManager>();
}

void AutoPlayer::Observe() {
  const int64_t frame = engine::Time::frameCount();
  const double now = engine::Time::time();
  auto see = [&](const engine::GameObject& object) {
    Track& t = _tracks[object.GetInstanceID()];
    if (t.count == Track::kSize) {
      for (int i = 1; i < Track::kSize; ++i) {
        t.pos[i - 1] = t.pos[i];
        t.time[i - 1] = t.time[i];
      }
      --t.count;
    }
    t.pos[t.count] = object.transform()->position();
    t.time[t.count] = now;
    ++t.count;
    t.seenFrame = frame;
  };
  for (const auto& ref : _balloons)
    if (Balloon* b = ref.Get(); b && !b->isExploded && b->isActiveAndEnabled()) see(*b->gameObject());
  for (const auto& ref : _enemies)
    if (Enemy* e = ref.Get(); e && e->isActiveAndEnabled() && RoleOf(e) == Role::Walker)
      see(*e->_bodySpine->gameObject());
  if (const RocketManager* rockets = _rocketManager.Get())
    for (const auto& ref : rockets->rocketListIngame())
      if (BalloonRocket* r = ref.Get(); Flying(r)) see(*r->gameObject());
  _tracks.EraseIf([frame](const Track& t) { return t.seenFrame != frame; });
  _inFlight.EraseIf([now](double until) { return until <= now; });
}

Vector3 AutoPlayer::Velocity(const engine::GameObject& object) const {
  const Track* found = _tracks.Find(object.GetInstanceID());
  if (!found || found->count < 2) return Vector3(0, 0, 0);
  const Track& t = *found;
  const double span = t.time[t.count - 1] - t.time[0];
  if (span <= 0) return Vector3(0, 0, 0);
  return (t.pos[t.count - 1] - t.pos[0]) * static_cast<float>(1.0 / span);
}

// --- Choosing and shooting ------------------------------------------------------------------------

std::optional<AutoPlayer::Shot> AutoPlayer::Plan(const Manager& manager, engine::GameObject& object) const {
  const engine::Camera* camera = CameraOf(manager);
  const Vector3 seen = object.transform()->position();
  const Vector3 velocity = Velocity(object);
  const float speedPerAimUnit = SpeedPerAimUnit(manager);
  // The gun fires on the next frame; then the bullet flies. Lead the balloon by both.
  const float frame = engine::Time::deltaTime();
  Vector3 muzzle = manager.muzzleTransform->position();
  Vector3 target = seen;
  float lead = frame;
  std::optional<Vector2> screen;
  for (int round = 0; round < kAimRounds; ++round) {
    screen = AimPoint(*camera, muzzle, target);
    if (!screen) return std::nullopt;
    const Vector3 aim = camera->ScreenToWorldPoint({screen->x, screen->y, kAimDepth});
    muzzle = MuzzleAfterTurn(manager, aim);
    const float speed = aim.Magnitude() * speedPerAimUnit;
    if (speed <= 0) return std::nullopt;
    lead = frame + (target - muzzle).Magnitude() / speed;
    target = seen + velocity * lead;
  }
  screen = AimPoint(*camera, muzzle, target);
  if (!screen || !Fires(manager, *screen)) return std::nullopt;
  return Shot{&object, *screen, engine::Time::time() + lead};
}

std::optional<AutoPlayer::Shot> AutoPlayer::ChooseShot(const Manager& manager) const {
  const engine::GameObject* boxObject = engine::GameObject::Find("Box_Player");
  const Vector3 box = boxObject ? boxObject->transform()->position() : Vector3(0, 0, 0);
  const engine::Camera* camera = CameraOf(manager);
  const Vector3 eye = camera->transform()->position();
  const double now = engine::Time::time();
  auto inFlight = [&](const engine::GameObject& object) {
    const double* until = _inFlight.Find(object.GetInstanceID());
    return until && *until > now;
  };

  // Lower is better: not already shot at, the figure's role, which figure, then which of its parts.
  std::vector<Candidate>& candidates = _candidates;
  candidates.clear();
  auto add = [&](engine::GameObject& object, Role role, float figure, int part, bool canWait) {
    candidates.push_back(
        {{canWait && inFlight(object), static_cast<int>(role), figure, part}, &object, candidates.size()});
  };
  for (const auto& enemy : _enemies) {
    Enemy* e = enemy.Get();
    if (!e || !e->isActiveAndEnabled() || e->isDestroyRequested()) continue;
    const Role role = RoleOf(e);
    const Vector3 spine = e->_bodySpine->transform()->position();
    const float toBox = GroundDistance(spine, box);
    const Balloon* head = BalloonOn(*e, false);
    const Balloon* body = BalloonOn(*e, true);
    for (const auto& ref : e->_balloonBodys) {
      Balloon* b = ref.Get();
      if (!b || b->isExploded || !b->isActiveAndEnabled()) continue;
      switch (role) {
        case Role::Walker:
          // Head first, then the body balloon brings it down where it stands. Without its head
          // balloon in reach, the body balloon alone stops it (it floats off on the head balloon).
          if (b == head && body)
            add(*b->gameObject(), role, toBox, 0, true);
          else if (b == body && !head)
            add(*b->gameObject(), role, toBox, 0, false);
          else if (b == body && toBox <= kCloseWalker)
            add(*b->gameObject(), role, toBox, 2, false);
          else if (b != head && b != body)
            add(*b->gameObject(), role, toBox, 4, true);
          break;
        case Role::Floating: add(*b->gameObject(), role, (spine - eye).Magnitude(), 0, true); break;
        case Role::Waiting:
          // The head now, the body once the head is gone: never the body first, which would send
          // it floating off (perhaps out of reach) before its turn.
          if (b == head)
            add(*b->gameObject(), role, (spine - eye).Magnitude(), 0, true);
          else if (b == body && !head)
            add(*b->gameObject(), role, (spine - eye).Magnitude(), 0, true);
          else if (b != body)
            add(*b->gameObject(), role, (spine - eye).Magnitude(), 2, true);
          break;
      }
    }
    // A walker whose head balloon is out of reach is knocked back by hitting the figure itself, until
    // it is (or until it comes too close for that).
    if (role == Role::Walker && body) {
      const bool headShotFlying = head && inFlight(*head->gameObject());
      candidates.push_back(
          {{headShotFlying, static_cast<int>(role), toBox, 1}, e->_bodySpine->gameObject(), candidates.size()});
    }
  }
  // Balloons of no figure (a boss's) are plain targets.
  for (const auto& ref : _balloons)
    if (Balloon* b = ref.Get(); b && !b->isExploded && b->isActiveAndEnabled() && !b->_enemy)
      add(*b->gameObject(), Role::Floating, (b->transform()->position() - eye).Magnitude(), 0, true);
  // A boss of small balloons: hearts first, then what is left. A rocket closing in on the box beats all.
  for (const auto& ref : _minis)
    if (MiniBalloon* b = ref.Get(); Live(b))
      add(*b->gameObject(), Role::Floating, (b->transform()->position() - eye).Magnitude(), b->heartBalloon ? 0 : 3,
          true);
  // Rockets curve in from the side: near the gun no touch on the screen reaches them, so each is shot
  // as soon as it flies, nearest the box first.
  if (const RocketManager* rockets = _rocketManager.Get())
    for (const auto& ref : rockets->rocketListIngame())
      if (BalloonRocket* r = ref.Get(); Flying(r))
        add(*r->gameObject(), Role::Walker, (r->transform()->position() - box).Magnitude() - kRocketFirst, 0, true);

  // Ties broken by the order of adding: what a stable sort gives, without its buffer.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.key < b.key || (!(b.key < a.key) && a.order < b.order);
  });
  // Still turning to the target chosen last: a person does not change their mind meanwhile.
  if (_keepFocus)
    for (const Candidate& c : candidates)
      if (c.object->GetInstanceID() == _focus)
        if (std::optional<Shot> shot = Plan(manager, *c.object)) return shot;
  if (_chaseNearest) {
    // The habit: the target nearest the last touch among those a touch can reach.
    std::optional<Shot> nearest;
    float best = 0;
    for (const Candidate& c : candidates)
      if (std::optional<Shot> shot = Plan(manager, *c.object)) {
        const float dx = shot->screen.x - _pointer.x, dy = shot->screen.y - _pointer.y;
        const float d = dx * dx + dy * dy;
        if (!nearest || d < best) {
          nearest = shot;
          best = d;
        }
      }
    return nearest;
  }
  for (const Candidate& c : candidates)
    if (std::optional<Shot> shot = Plan(manager, *c.object)) return shot;
  return std::nullopt;
}

namespace {
// Skill figures (design.md, "Autoplay skill profiles"): a choice reaction of a person finding the
// next target on a busy screen, the spread of a thumb's touch on a 720-pixel-wide phone screen (about
// 10.5 pixels a millimetre), a tapping rate one keeps up for a level, and how often a player takes
// the balloon under the thumb instead of the one that matters.
constexpr AutoPlayer::Skill kSkills[] = {
    {"novice", 0.45, 22.0f, 18, 0.5f},
    {"average", 0.30, 14.0f, 12, 0.25f},
    {"expert", 0.18, 7.0f, 8, 0.05f},
};
}  // namespace

const AutoPlayer::Skill* AutoPlayer::FindSkill(std::string_view name) {
  for (const Skill& s : kSkills)
    if (s.name == name) return &s;
  return nullptr;
}

void AutoPlayer::SetSkill(const Skill& skill, uint64_t seed) {
  _skill = skill;
  _skillRng.Seed(seed ^ 0x5c1ee7b0a7u);
  tapIntervalSingle = skill.tapInterval;
  tapIntervalShotgun = std::max(tapIntervalShotgun, skill.tapInterval);
}

std::optional<AutoPlayer::Shot> AutoPlayer::Choose(const Manager& manager) {
  _keepFocus = _skill && _focus != 0 && engine::Time::time() - _focusSince < _skill->reactionSeconds;
  _chaseNearest = _skill && !_keepFocus && _skillRng.Value() < _skill->nearestShare;
  return ChooseShot(manager);
}

bool AutoPlayer::Humanize(const Manager& manager, Shot& shot) {
  if (!_skill) return true;
  const double now = engine::Time::time();
  if (shot.object->GetInstanceID() != _focus) {
    _focus = shot.object->GetInstanceID();
    _focusSince = now;
  }
  if (now - _focusSince < _skill->reactionSeconds) return false;
  // A normal spread on each axis (Box-Muller on the bot's own draws).
  const float u1 = std::max(_skillRng.Value(), 1e-6f), u2 = _skillRng.Value();
  const float r = _skill->scatterPixels * std::sqrt(-2.0f * std::log(u1));
  const Vector2 touched(shot.screen.x + r * std::cos(6.2831853f * u2), shot.screen.y + r * std::sin(6.2831853f * u2));
  if (!Fires(manager, touched)) return false;
  shot.screen = touched;
  return true;
}

void AutoPlayer::Fire(const Shot& shot, bool press) {
  Touch(shot.screen, true);
  _pointer = shot.screen;
  if (press) {
    _down = true;
    _framesHeld = 0;
  }
  _inFlight[shot.object->GetInstanceID()] = shot.arrival + kPopWait;
  ++_stats.shots;
}

void AutoPlayer::Touch(Vector2 screen, bool down) {
  if (drives) engine::InputScript::SetPointer(screen, down);
}

void AutoPlayer::Release() {
  if (!_down) return;
  Touch(_pointer, false);
  _down = false;
  _framesHeld = 0;
}

int AutoPlayer::TapInterval() const {
  return Manager::gun_type == GunType::SHOTGUN ? tapIntervalShotgun : tapIntervalSingle;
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

void AutoPlayer::Update() {
  TrackLevel();
  NoteBoss();
  Scan();
  Observe();
  if (CloseAd() || TakeOffer() || DeclineOffer() || CloseRatingPrompt()) return;
  Manager* manager = Manager::Instance.Get();
  if (!manager || manager->isPaused() || engine::Time::timeScale() == 0.0f) {
    Release();
    return;
  }
  ++_framesSinceTap;
  if (Manager::gun_type == GunType::AK) {
    // Held down: aim before each shot the gun will fire, and let go when nothing is worth a shot.
    if (_down && ++_framesHeld % kAutoShotEvery != 0) return;
    std::optional<Shot> shot = Choose(*manager);
    if (!shot) {
      Release();
      return;
    }
    if (!Humanize(*manager, *shot)) return;
    Fire(*shot, !_down);
    return;
  }
  if (_down) {  // a tap is one frame down, then up
    Release();
    return;
  }
  if (_framesSinceTap < TapInterval()) return;
  std::optional<Shot> shot = Choose(*manager);
  if (!shot || !Humanize(*manager, *shot)) return;
  Fire(*shot, true);
  _framesSinceTap = 0;
}
