/*
 * Funnels solid collisions and trigger entries into one tag test; a match makes the current level
 * lose and reset, or logs a warning without one.
 */
#include "game/combat/Box_Player.h"

#include <string_view>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/LevelState.h"

namespace {

engine::Registrar reg([] { engine::RegisterComponent<Box_Player>("Box_Player"); });

constexpr std::string_view kEnemyPartTag = "EnemyPart";

}  // namespace

void Box_Player::OnCollisionEnter(const engine::Collision& collision) { Touched(collision.gameObject); }

void Box_Player::OnTriggerEnter(engine::Collider* other) {
  if (other) Touched(other->gameObject());
}

void Box_Player::Touched(const engine::GameObject* other) {
  // Cutting the tag to nine characters lets "EnemyPart2" match; a shorter or empty tag is compared
  // whole and fails.
  if (!other || std::string_view(other->tag()).substr(0, kEnemyPartTag.size()) != kEnemyPartTag) return;
  if (LevelState* level = LevelState::Current())
    level->LoseAndResetLevel();
  else
    engine::Log::Warning("Box_Player: an enemy part reached the player, but there is no game controller");
}
