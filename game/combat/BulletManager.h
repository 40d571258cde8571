#pragma once
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/combat/Bullet.h"
#include "game/playerdata/GunName.h"

// Fires the player's bullets. Bullets are reused instead of made and destroyed per shot: every bullet
// ever used stays in the list (children of this object), and the list takes a new one only when all of
// them are in flight, so it settles at the most bullets ever in flight at once. It never shrinks.
//
// The new ones come from spares made at start (switched off, out of the physics world and not in the
// list; switched on when taken, where a new bullet would have been made), so that a burst of fire
// beyond anything seen so far builds no objects in the middle of play; past the spares, a bullet is
// made for the shot.
class BulletManager : public engine::Behaviour {
 public:
  static constexpr const char* kBulletPath = "Bullet";
  static constexpr float kBulletLifeTime = 2.5f;  // every bullet lives this long unless it hits
  static constexpr int kSpareBullets = 32;        // more than a level's fire keeps in flight

  void Start() override;

  // One bullet from the muzzle toward `lookAtPos`. `gunName` is accepted and not used: every gun
  // fires the same bullet.
  void Shoot(engine::Vector3 lookAtPos, engine::Transform* muzzleTransform, bool explosion, bool isRocket,
             GunName gunName);
  // The first idle bullet, or a new one (a spare if any is left); nullptr only when the bullet template
  // is missing.
  Bullet* GetBullet();

  const std::vector<engine::Ref<Bullet>>& bullets() const { return _bullets; }
  // Spares made at start and not yet taken.
  size_t spareCount() const { return _spares.size(); }

 private:
  bool LoadTemplate();
  // A new bullet object, checked; a bad template throws a ContentError, or with `quiet` gives nullptr
  // (the spares leave the report to the first shot).
  Bullet* BuildBullet(bool quiet);
  Bullet* MakeBullet();
  void MakeSpares();

  std::shared_ptr<engine::Template> _bulletTemplate;
  std::vector<engine::Ref<Bullet>> _bullets;
  std::vector<engine::Ref<Bullet>> _spares;  // made at start, idle, taken from the back
};
