#include "game/combat/Boss.h"

#include <algorithm>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/Bullet.h"
#include "game/combat/CameraManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/MiniBalloon.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"

namespace {

constexpr std::string_view kStandAlone = "StandAloneBalloon";
constexpr std::string_view kRing = "_BalloonRing";
constexpr std::string_view kPelvisRing = "pelvis_BalloonRing";
constexpr std::string_view kDecoration = "dau_boss";

bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void RaiseBossOnHit() {
  if (EventManager* events = EventManager::Instance().Get()) events->onBossOnHit();
}

engine::Color MeshColor(engine::MeshRenderer& mesh) {
  if (auto material = mesh.material()) return material->GetColor(engine::Material::BaseColorId());
  return engine::Color(0, 0, 0, 0);
}

void HideAllRockets() {
  if (engine::GameObject* go = engine::GameObject::Find("RocketManager"))
    if (RocketManager* rockets = go->GetComponent<RocketManager>()) rockets->HideAllRocket();
}

// Every transform under `root`, `root` included, in hierarchy order. Kept as references: parts may
// go while a pass waits between pops.
void Collect(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
  out.emplace_back(t);
  for (engine::Transform* child : t->children()) Collect(child, out);
}

// A hit pass's parts list, taken from the storage that finished passes left, so that shooting the
// boss allocates nothing once warm. Passes wait between pops: several may hold a list at once.
class PartsList {
 public:
  PartsList() {
    auto& spare = Spare();
    if (spare.empty()) return;
    _parts.swap(spare.back());
    spare.pop_back();
  }
  ~PartsList() {
    _parts.clear();
    if (_parts.capacity() > 0) Spare().push_back(std::move(_parts));
  }
  PartsList(const PartsList&) = delete;
  PartsList& operator=(const PartsList&) = delete;
  std::vector<engine::Ref<engine::Transform>>& operator*() { return _parts; }

 private:
  // Never destroyed: a pass's routine may end during static destruction and still hand its list back.
  static std::vector<std::vector<engine::Ref<engine::Transform>>>& Spare() {
    static auto* spare = new std::vector<std::vector<engine::Ref<engine::Transform>>>;
    return *spare;
  }
  std::vector<engine::Ref<engine::Transform>> _parts;
};

// A balloon that a boss pass popped counts as popped: the closing cascade skips it.
void MarkBalloonPopped(engine::GameObject& part) {
  if (Balloon* balloon = part.GetComponent<Balloon>()) balloon->isExploded = true;
}

void PopBalloonsUnder(Boss& boss) {
  for (Balloon* b : boss._bossRoot->GetComponentsInChildren<Balloon>(true))
    if (!b->isExploded) b->ExplodeAnim();
}

// Pops one boss part: the effect at once, then after the pass's pause the part goes and costs health.
engine::Coroutine PopPart(engine::Ref<engine::Collider> part, float pause) {
  engine::Collider* p = part.Get();
  if (!p) co_return;
  engine::Ref<engine::MeshRenderer> mesh(p->gameObject()->GetComponentInChildren<engine::MeshRenderer>());
  if (engine::MeshRenderer* m = mesh.Get())
    if (BalloonEffectManager::instance)
      BalloonEffectManager::instance->Play(p->transform()->position(), MeshColor(*m), false, 0.0f);
  co_await ExtensionClass::GetWaitForSeconds(pause);
  engine::MeshRenderer* m = mesh.Get();
  p = part.Get();
  if (!m || !p) co_return;
  m->SetEnabled(false);
  if (Boss* boss = engine::GameObject::FindObjectOfType<Boss>()) boss->LowerHealth();
  RaiseBossOnHit();
  p->SetEnabled(false);
  MarkBalloonPopped(*p->gameObject());
}

void HideDecoration(engine::Transform& t) {
  if (StartsWith(t.gameObject()->name(), kDecoration)) t.gameObject()->SetActive(false);
}

engine::Collider* EnabledCollider(engine::Transform& t) {
  engine::Collider* c = t.gameObject()->GetComponent<engine::Collider>();
  return c && c->enabled() ? c : nullptr;
}

// The closing cascade, run on the bullet: whatever balloons are left pop after a moment.
engine::Coroutine BossDieAnim() {
  engine::Ref<Boss> boss(engine::GameObject::FindObjectOfType<Boss>());
  co_await ExtensionClass::GetWaitForSeconds(Boss::kCascadeDelay);
  if (Boss* b = boss.Get()) PopBalloonsUnder(*b);
  RaiseBossOnHit();
}

// Boss mode's bullet contact: pops the part shot (and, for a ring, everything under it); the pelvis
// ring ends the fight.
engine::Coroutine BossBallOnHit(Bullet& bulletIn, engine::Collision contact) {
  engine::Ref<Bullet> bullet(&bulletIn);
  // The contact retires the bullet as this routine starts; the pool may hand it to a new shot long
  // before the passes (or the pelvis ring's 2 s) are over, and that shot must fly on.
  const uint32_t shot = bulletIn.shot();
  engine::Ref<Boss> boss(engine::GameObject::FindObjectOfType<Boss>());
  engine::Ref<engine::Collider> hit(contact.collider);
  if (!hit) co_return;
  // Read in place (a copy would allocate for every contact); the name is not needed past these tests.
  const std::string& hitName = hit->gameObject()->name();
  if (!Boss::IsBossPart(hitName)) co_return;
  const bool ring = EndsWith(hitName, kRing);
  const bool pelvis = EndsWith(hitName, kPelvisRing);

  if (pelvis) {
    engine::Log::Info("boss die 1");
    if (Boss* b = boss.Get()) {
      b->health_level = 0;
      b->HideHealthBar();
    }
    HideAllRockets();
    bulletIn.StartCoroutine(BossDieAnim());
  }

  engine::Rigidbody* body = hit->attachedRigidbody();
  engine::GameObject* target = body ? body->gameObject() : hit->gameObject();
  PartsList lease;
  std::vector<engine::Ref<engine::Transform>>& parts = *lease;
  Collect(target->transform(), parts);

  for (auto& ref : parts) {
    engine::Transform* t = ref.Get();
    if (!t) continue;
    HideDecoration(*t);
    if (engine::Collider* c = EnabledCollider(*t); c && StartsWith(t->gameObject()->name(), kStandAlone)) {
      Bullet* b = bullet.Get();
      if (!b) co_return;
      co_await b->StartCoroutine(PopPart(engine::Ref<engine::Collider>(c), Boss::kStandAlonePause));
    }
  }
  for (auto& ref : parts) {
    engine::Transform* t = ref.Get();
    if (!t) continue;
    HideDecoration(*t);
    if (!ring) continue;
    if (engine::Collider* c = EnabledCollider(*t)) {
      Bullet* b = bullet.Get();
      if (!b) co_return;
      co_await b->StartCoroutine(PopPart(engine::Ref<engine::Collider>(c), Boss::kRingPause));
    }
  }

  if (engine::Collider* c = hit.Get()) {
    engine::GameObject* object = c->gameObject();
    engine::MeshRenderer* mesh = object->GetComponentInChildren<engine::MeshRenderer>();
    if (mesh && BalloonEffectManager::instance)
      BalloonEffectManager::instance->Play(object->transform()->position(), MeshColor(*mesh), false, 0.0f);
    c->SetEnabled(false);
    MarkBalloonPopped(*object);
    if (mesh && mesh->isVisible()) {
      if (Boss* b = boss.Get()) b->LowerHealth();
      RaiseBossOnHit();
      mesh->SetEnabled(false);
    }
  }

  if (!pelvis) {
    if (Bullet* b = bullet.Get()) b->RetireShot(shot);
    co_return;
  }
  if (Boss* b = boss.Get()) {
    b->health_level = 0;
    RaiseBossOnHit();
    b->HideHealthBar();
    PopBalloonsUnder(*b);
  }
  co_await ExtensionClass::GetWaitForSeconds(Boss::kCascadeDelay);
  if (Bullet* b = bullet.Get()) {
    b->StartCoroutine(BossDieAnim());
    b->RetireShot(shot);
  }
}

engine::Registrar reg([] {
  engine::RegisterComponent<Boss>("Boss")
      .Required("_bossRoot", &Boss::_bossRoot)
      .Field("NewBoss", &Boss::NewBoss)
      .Field("health_level", &Boss::health_level)
      .Required("_spine", &Boss::_spine)
      .Required("_HealthBar", &Boss::_HealthBar)
      .Field("rocketSourceList", &Boss::rocketSourceList)
      .Field("_rocketMat", &Boss::_rocketMat);
});
// The bullet's boss hit routine is this one from the start of every run (a test may install its own).
engine::StateRegistrar resetHitRoutine(engine::StateScope::Run, "Bullet boss hit routine",
                                       [] { Bullet::SetBossHitRoutine(&BossBallOnHit); });

}  // namespace

bool Boss::IsBossPart(const std::string& name) { return StartsWith(name, kStandAlone) || EndsWith(name, kRing); }

void Boss::LowerHealth() {
  if (health_level > kHealthFloor) --health_level;
}

void Boss::Awake() {
  // Installed again by every boss: the bullet keeps one routine for the whole process.
  Bullet::SetBossHitRoutine(&BossBallOnHit);
  SetHealth();
  HideHudBar();
  if (EventManager* events = EventManager::Instance().Get()) {
    events->BossOnHit.Add(this, &Boss::CheckHealthOnHitCallback);
    _subscribed = true;
  }
  _cam = engine::GameObject::FindObjectOfType<CameraManager>();
  if (engine::GameObject* go = engine::GameObject::Find("RocketManager"))
    _rocketManager = go->GetComponent<RocketManager>();
  _manager = LevelState::Current();
}

void Boss::SetHealth() {
  if (NewBoss) {
    health_level = static_cast<int>(GetComponentsInChildren<MiniBalloon>().size());
    engine::Log::WarningF("health_level: {}", health_level);
  } else {
    for (engine::Collider* c : _bossRoot->GetComponentsInChildren<engine::Collider>())
      if (IsBossPart(c->gameObject()->name())) ++health_level;
  }
  max_health_level = health_level;
  _HealthBar->SetMaxHealth(max_health_level);
  _HealthBar->SetHealth(health_level);
}

// The boss shows its own bar; the HUD's boss bar follows the level boss controller only.
void Boss::HideHudBar() {
  if (LevelState* level = LevelState::Current())
    if (HealthBar* hud = level->HudHealthBar(); hud && hud != _HealthBar.Get()) hud->gameObject()->SetActive(false);
}

void Boss::OnEnable() {
  auto* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::Pause, this, &Boss::PauseBoss);
  bus->RegisterListener(EventID::MiniBalloonExplode, this, &Boss::TakeDamage);
  bus->RegisterListener(EventID::DestroyBoss, this, &Boss::OnDestroyBoss);
  // A pause that began before this boss listened (a try offer over the boss level) still holds.
  if (LevelState* level = LevelState::Current()) pause = level->isPaused();
}

void Boss::OnDisable() {
  auto* bus = EventDispatcher::Instance();
  bus->RemoveListener(EventID::Pause, this, &Boss::PauseBoss);
  bus->RemoveListener(EventID::MiniBalloonExplode, this, &Boss::TakeDamage);
  bus->RemoveListener(EventID::DestroyBoss, this, &Boss::OnDestroyBoss);
}

void Boss::OnDestroy() {
  if (!_subscribed) return;
  _subscribed = false;
  if (EventManager* events = EventManager::Instance().Get())
    events->BossOnHit.Remove(this, &Boss::CheckHealthOnHitCallback);
}

void Boss::Start() {
  delayPerRocket = kRocketPace;
  bossDie = false;
  if (CameraManager* cam = _cam.Get()) cam->spine_boss = _spine;
  if (RocketManager* rockets = _rocketManager.Get()) rockets->ResetAllRocketPosition(RandomLaunchPoint());
  co = StartCoroutine(SingleRocket());
  isLowHealth = false;
}

engine::Vector3 Boss::RandomLaunchPoint() const {
  if (rocketSourceList.empty()) {
    engine::Log::ErrorF("Boss \"{}\": rocketSourceList is empty; rockets start at the boss", gameObject()->name());
    return transform()->position();
  }
  const engine::Transform* source =
      rocketSourceList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rocketSourceList.size())))].Get();
  return source ? source->position() : transform()->position();
}

void Boss::LaunchOne() {
  const int mulFactor = engine::Random::Range(1, 3) == 1 ? 1 : -1;
  if (RocketManager* rockets = _rocketManager.Get()) rockets->LaunchRocket(mulFactor, RandomLaunchPoint(), _rocketMat);
}

engine::Coroutine Boss::SingleRocket() {
  for (;;) {
    co_await ExtensionClass::GetWaitForSeconds(delayPerRocket);
    if (!pause) LaunchOne();
    if (!LevelState::is_boss_mode || bossDie) co_return;
  }
}

void Boss::StopSingleRockets() {
  if (co.isValid()) StopCoroutine(co);
  co = {};
}

void Boss::Update() {
  // The boss's own bar belongs to the HUD the player sees: an overlay that hides the HUD (the try
  // offer, the new-gun display) hides it too.
  if (auto* canvas = _HealthBar->GetComponent<engine::Canvas>())
    if (LevelState* level = LevelState::Current())
      if (engine::Canvas* hud = level->HudCanvas()) canvas->SetEnabled(hud->gameObject()->activeSelf());
  if (pause || !isLowHealth) return;
  if (delayPerGroupRocket < 0.0f && !bossDie) {
    const int n = engine::Random::Range(1, 3);
    for (int i = 0; i < n; ++i) LaunchOne();
    delayPerGroupRocket = static_cast<float>(engine::Random::Range(3, 5));
  } else {
    delayPerGroupRocket -= engine::Time::deltaTime();
  }
}

void Boss::PauseBoss(const EventParam& param) {
  if (const bool* value = std::any_cast<bool>(&param)) pause = *value;
}

void Boss::OnDestroyBoss(const EventParam&) {}

void Boss::HideHealthBar() {
  _HealthBar->gameObject()->SetActive(false);
  StopSingleRockets();
}

void Boss::CheckHealthOnHitCallback() {
  _HealthBar->SetHealth(health_level);
  if (health_level <= 0 && !bossDie) StartDeath();
  if (static_cast<float>(health_level) < static_cast<float>(max_health_level) / 2.0f) isLowHealth = true;
}

void Boss::TakeDamage(const EventParam&) {
  // The closing cascade keeps popping after the fatal pop: health stays at 0 rather than going below.
  health_level = std::max(health_level - kMiniBalloonDamage, 0);
  _HealthBar->SetHealth(health_level);
  if (health_level <= 0 && !bossDie) StartDeath();
  if (static_cast<float>(health_level) < static_cast<float>(max_health_level) / 2.0f) isLowHealth = true;
}

void Boss::StartDeath() {
  bossDie = true;
  StopSingleRockets();
  _deathCO = StartCoroutine(DestroyBossAnim());
}

engine::Coroutine Boss::DestroyBossAnim() {
  if (NewBoss) {
    HideAllRockets();
    co_await StartCoroutine(PopMiniBalloons());
  }
  co_await ExtensionClass::GetWaitForSeconds(kDeathDelay);
  _bossRoot->SetActive(false);
  if (LevelState* level = _manager.Get())
    level->LoadNextLevel();
  else
    engine::Log::Error("Boss: no game controller in the scene; the next level cannot load");
}

// The small balloons left, in hierarchy order, one every 0.01 s. Taken as references: a pop's news may
// reach code that removes balloons while the cascade waits.
// The lists live from one cascade to the next for their storage; a cascade that starts while another
// one holds them (two bosses at once) makes its own.
engine::Coroutine Boss::PopMiniBalloons() {
  static std::vector<MiniBalloon*> found;
  static std::vector<engine::Ref<MiniBalloon>> kept;
  static bool keptInUse = false;
  std::vector<engine::Ref<MiniBalloon>> own;
  struct Hold {  // lives in the routine's frame: a cascade stopped midway still lets go
    bool* inUse;
    ~Hold() {
      if (inUse) *inUse = false;
    }
  } hold{keptInUse ? nullptr : &keptInUse};
  std::vector<engine::Ref<MiniBalloon>>& balloons = hold.inUse ? kept : own;
  if (hold.inUse) keptInUse = true;
  balloons.clear();
  found.clear();
  // One allocation for a whole boss's worth on the first cascade, not a string of regrowths.
  found.reserve(kCascadeMax + 1);
  balloons.reserve(kCascadeMax + 1);
  gameObject()->CollectInChildren(found, false);
  for (MiniBalloon* b : found) balloons.emplace_back(b);
  found.clear();
  int popped = 0;
  for (auto& ref : balloons) {
    if (popped >= kCascadeMax) break;
    MiniBalloon* b = ref.Get();
    if (!b || !b->enabled() || b->isExploded) continue;
    b->ExplodeAnim();
    ++popped;
    co_await ExtensionClass::GetWaitForSeconds(kCascadePause);
  }
  balloons.clear();
}
