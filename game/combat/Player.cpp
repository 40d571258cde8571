/*
 * Holds a health count, takes a hit on each press of the space key and passes the result to the
 * bar.
 */
#include "game/combat/Player.h"

#include "engine/content/Registry.h"
#include "engine/input/Input.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<Player>("Player")
      .Field("maxHealth", &Player::maxHealth)
      .Field("currentHealth", &Player::currentHealth)
      .Field("healthBar", &Player::healthBar);
});

}  // namespace

void Player::Start() {
  currentHealth = maxHealth;
  if (HealthBar* bar = healthBar.Get()) bar->SetMaxHealth(maxHealth);
}

void Player::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) TakeDamage(KEY_DAMAGE);
}

void Player::TakeDamage(int damage) {
  // From 100, the sixth hit of 20 gives -20 here, while SetHealth clamps the bar to 0.
  currentHealth -= damage;
  if (HealthBar* bar = healthBar.Get()) bar->SetHealth(currentHealth);
}
