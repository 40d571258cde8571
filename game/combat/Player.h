#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/combat/HealthBar.h"

// The player's health with its bar. The space key takes a hit of 20, for trying the bar out on a
// desktop build; nothing else damages the player and nothing happens at 0.
class Player : public engine::Behaviour {
 public:
  static constexpr int KEY_DAMAGE = 20;

  int maxHealth = 100;
  int currentHealth = 0;
  engine::Ref<HealthBar> healthBar;

  void Start() override;
  void Update() override;

  // No lower bound: health goes below 0 and the bar shows empty.
  void TakeDamage(int damage);
};
