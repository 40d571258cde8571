#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"

// A physical bullet: kicked from the muzzle toward the touched point, alive for its life time or until
// it touches something. On an enemy part that carries a balloon it pops that balloon 0.1 s later; in a
// boss level every contact goes to the boss fight's hit routine instead. Bullets are never destroyed:
// a retired bullet stays active (its hit routines finish) and waits, idle, for the next shot.
//
// Template layout: the body, its solid collider, the trail and this component on the root; the
// ordinary look (`_bulletMesh`) and the optional rocket look each on a child object of their own,
// because retiring switches those objects off.
class Bullet : public engine::Behaviour {
 public:
  // The boss fight's hit routine, run on the bullet for a contact while the level is a boss level.
  // The boss subsystem installs it (SetBossHitRoutine) with its process-state reset, so every run
  // starts with it; the bullet knows nothing of bosses. The routine may start further routines on the
  // bullet (its death cascade); the bullet retires itself right after starting it, as for every contact,
  // so the routine retires it only through RetireShot.
  using BossHitRoutine = engine::Coroutine (*)(Bullet& bullet, engine::Collision contact);
  static void SetBossHitRoutine(BossHitRoutine routine);
  static BossHitRoutine GetBossHitRoutine();

  static constexpr float kMeshDelay = 0.2f;     // a fresh shot shows only its trail this long
  static constexpr float kBalloonDelay = 0.1f;  // from touching a balloon to its pop

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::TrailRenderer> _trailRenderer;
  engine::Ref<engine::MeshRenderer> _bulletMesh;  // the ordinary look, on a child object
  engine::Ref<engine::Collider> _collider;
  engine::Gradient colorTrail;                    // applied to the trail at every shot
  std::shared_ptr<engine::Material> colorBullet;  // the template's bullet material
  float bulletSpeed = 40.0f;                      // kick strength
  engine::Ref<engine::GameObject> rocketLook;     // optional alternative look, shown for rocket shots

  // --- State ----------------------------------------------------------------------------------
  engine::Vector3 lookAtPos;  // the current shot's target point

  // Launches the bullet from where it stands toward `lookAtPos`. `muzzlePos` is not used: the
  // shooter has already put the bullet at the muzzle.
  void Fire(engine::Vector3 lookAtPos, float lifeTime, bool isExplosion, engine::Vector3 muzzlePos, bool isRocket);
  // Retires the bullet: idle, invisible, collider off, at rest. The object stays active.
  void Disable();
  // The shot the bullet flies (or last flew): a new number at every Fire. A routine started for one
  // shot outlives it, and the pool may meanwhile hand the bullet to a later shot.
  uint32_t shot() const { return _shot; }
  // Retires the bullet only while it still flies shot `shot`; a later shot flies on.
  void RetireShot(uint32_t shot);

  bool CanUse() const { return _canUse; }
  void SetCanUse(bool value) { _canUse = value; }
  float lifeTime() const { return _lifeTime; }
  bool isExplosion() const { return _isExplosion; }
  bool meshDelayRunning() const { return _meshBulletCO.isRunning(); }

  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // The two hit routines, public for the boss subsystem and for tests. BossBallOnHit hands the contact
  // to the installed boss routine (a warning and nothing else while none is installed).
  engine::Coroutine EnemyBallOnHit(engine::Collision contact);
  engine::Coroutine BossBallOnHit(engine::Collision contact);

 private:
  engine::Coroutine MeshBulletDelay();
  void ShowLook(bool isRocket);

  float _lifeTime = 0.0f;
  bool _isExplosion = false;
  bool _canUse = false;  // a new bullet is taken by the shot that made it
  uint32_t _shot = 0;
  engine::RoutineHandle _meshBulletCO;
};
