/*
 * Fires bullets drawn from a reusable pool. Shoot asks GetBullet, which tries an idle bullet in
 * _bullets first, then a spare, and builds one through MakeBullet only when neither is there.
 * Start loads the template and fills _spares; a spare moves into _bullets when it is taken and is
 * reused from there on. Every bullet object is built by BuildBullet as a child of this manager.
 */
#include "game/combat/BulletManager.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<BulletManager>("BulletManager"); });
}  // namespace

void BulletManager::Start() {
  if (LoadTemplate()) MakeSpares();
}

void BulletManager::MakeSpares() {
  _spares.reserve(kSpareBullets);
  // Room for the spares is set aside here as well, so taking one in play does not grow the vector.
  _bullets.reserve(_bullets.size() + kSpareBullets);
  while (static_cast<int>(_spares.size()) < kSpareBullets) {
    Bullet* b = BuildBullet(true);
    // A template that fails the checks once would fail them again, so the loop ends; nothing is
    // reported until a shot has to build a bullet.
    if (!b) break;
    b->gameObject()->SetActive(false);
    _spares.emplace_back(b);
  }
  // Taken from the back: the first made goes first.
  std::reverse(_spares.begin(), _spares.end());
}

bool BulletManager::LoadTemplate() {
  if (_bulletTemplate) return true;
  _bulletTemplate = engine::Resources::Load<engine::Template>(kBulletPath);
  if (!_bulletTemplate) engine::Log::ErrorF("BulletManager: no bullet template at \"{}\"", kBulletPath);
  return _bulletTemplate != nullptr;
}

void BulletManager::Shoot(engine::Vector3 lookAtPos, engine::Transform* muzzleTransform, bool explosion, bool isRocket,
                          GunName) {
  if (!muzzleTransform) {
    engine::Log::Error("BulletManager.Shoot: no muzzle");
    return;
  }
  Bullet* b = GetBullet();
  if (!b) return;
  const engine::Vector3 muzzle = muzzleTransform->position();
  b->transform()->SetPosition(muzzle);
  b->lookAtPos = lookAtPos;
  b->Fire(lookAtPos, kBulletLifeTime, explosion, muzzle, isRocket);
}

Bullet* BulletManager::GetBullet() {
  for (const auto& ref : _bullets)
    if (Bullet* b = ref.Get(); b && b->CanUse()) return b;
  // Loaded here too, so a shot asked for before this manager's first frame still flies.
  if (!LoadTemplate()) return nullptr;
  while (!_spares.empty()) {
    Bullet* b = _spares.back().Get();
    // The entry leaves the list before it is tested, so a spare whose object has been destroyed is
    // dropped and the next one is tried.
    _spares.pop_back();
    if (!b) continue;
    b->gameObject()->SetActive(true);
    _bullets.emplace_back(b);
    return b;
  }
  return MakeBullet();
}

Bullet* BulletManager::MakeBullet() {
  Bullet* bullet = BuildBullet(false);
  _bullets.emplace_back(bullet);
  return bullet;
}

Bullet* BulletManager::BuildBullet(bool quiet) {
  engine::GameObject* go = engine::Instantiate(*_bulletTemplate, transform());
  auto* bullet = go->GetComponent<Bullet>();
  const char* problem = nullptr;
  if (!bullet)
    problem = "expected a Bullet component on the bullet's root object";
  else if (bullet->_bulletMesh->gameObject() == go)
    problem = "expected the bullet's look (_bulletMesh) on a child object: retiring switches it off";
  else if (bullet->rocketLook && bullet->rocketLook.Get() == go)
    problem = "expected the rocket look (rocketLook) on a child object: retiring switches it off";
  if (problem) {
    // The rejected object goes on both ways out, quiet or throwing, so no half-usable bullet stays
    // under the manager.
    engine::Object::Destroy(go);
    if (quiet) return nullptr;
    throw engine::ContentError("resources/" + _bulletTemplate->path() + ".json", "/root/components", problem);
  }
  return bullet;
}
