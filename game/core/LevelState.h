#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/GunType.h"
#include "game/core/LossReason.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine
class GunPrefs;
class HealthBar;
class Manager;
class NewWeaponShopManager;
class PathData;

// The level in play as what lives in it (enemies, bosses, rockets, bullets, the player's box) and the
// gun screens see it. They sit below the game controller and never include its header: this is all
// of the controller they use. The game controller, Manager, is the one implementation and the only
// writer: Manager::Instance, level_number, is_boss_mode and gun_type are these class-wide fields.
class LevelState : public engine::Behaviour {
 public:
  // --- Class-wide state -------------------------------------------------------------------------
  // The controller; set when it is created. Code below the controller reaches it through Current().
  static inline engine::Ref<Manager> Instance;
  // The level in play, copied from the store at every level load.
  static inline int level_number = 0;
  // The level in play is a boss level (every fifth).
  static inline bool is_boss_mode = false;
  // The firing family of the gun in hand.
  static inline GunType gun_type = GunType::AK;

  // The controller while there is one, else nullptr.
  static LevelState* Current() {
    const engine::LifeBlock* life = Instance.block();
    // Instance only ever holds a Manager, which is a LevelState.
    return life && life->object ? static_cast<LevelState*>(life->object) : nullptr;
  }

  // --- What the level asks of the controller ----------------------------------------------------
  // A screen holds the game paused (the Pause event): nothing fires or moves.
  virtual bool isPaused() const = 0;
  // The level is won / lost.
  virtual void LoadNextLevel() = 0;
  virtual void LoseAndResetLevel(LossReason reason = LossReason::EnemyReachedYou) = 0;
  // Shows or hides the main HUD canvas.
  virtual void ShowMainCanvas(bool show) = 0;
  // The controller's scene objects: the player's hit box (BoxPlayer, the rockets' target), the HUD's
  // boss bar (_HealthBar), the main HUD canvas (mainCanvas), the two flight paths of detached
  // enemies (Zigzag, Curve) and the weapon shop (_weaponSelectManager). Each may be empty.
  virtual engine::GameObject* PlayerBox() const = 0;
  virtual HealthBar* HudHealthBar() const = 0;
  virtual engine::Canvas* HudCanvas() const = 0;
  virtual PathData* FlightPath(bool zigzag) const = 0;
  virtual NewWeaponShopManager* WeaponShop() const = 0;
  // The controller's gun keys: the saved gun, the gun before ads and the owned reward guns.
  virtual GunPrefs& GunKeys() = 0;
};
