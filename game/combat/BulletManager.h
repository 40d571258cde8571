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
// ever made stays in the list (children of this object), and a new one is made only when all of them
// are in flight, so the list settles at the most bullets ever in flight at once. It never shrinks.
class BulletManager : public engine::Behaviour {
 public:
  static constexpr const char* kBulletPath = "Bullet";
  static constexpr float kBulletLifeTime = 2.5f;  // every bullet lives this long unless it hits

  void Start() override;

  // One bullet from the muzzle toward `lookAtPos`. `gunName` is accepted and not used: every gun
  // fires the same bullet.
  void Shoot(engine::Vector3 lookAtPos, engine::Transform* muzzleTransform, bool explosion, bool isRocket,
             GunName gunName);
  // The first idle bullet, or a new one; nullptr only when the bullet template is missing.
  Bullet* GetBullet();

  const std::vector<engine::Ref<Bullet>>& bullets() const { return _bullets; }

 private:
  bool LoadTemplate();
  Bullet* MakeBullet();

  std::shared_ptr<engine::Template> _bulletTemplate;
  std::vector<engine::Ref<Bullet>> _bullets;
};
