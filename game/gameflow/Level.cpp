/*
 * Spawns a shuffled set of enemies once, then reacts to kills until the level is won. OnEnable
 * draws the order, the places and the count from one generator, builds the enemies, subscribes to
 * the kill event and picks a first nearest enemy. Each kill report repeats that pick through
 * LookAtNearestEnemy, and an empty _enemies then hands over to the LevelState on "Drumlin".
 */
#include "game/gameflow/Level.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/combat/CameraManager.h"
#include "game/combat/Enemy.h"
#include "game/core/EventManager.h"
#include "game/core/LevelState.h"
#include "game/gameflow/LevelMapManager.h"

using engine::Log;

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<Level>("Level")
      .Field("list_random_position", &Level::list_random_position)
      .Field("list_enemy", &Level::list_enemy)
      .Field("list_map", &Level::list_map)
      .Field("destrucive_box", &Level::destrucive_box)
      .Field("spawnPos", &Level::spawnPos);
});

// Sorts by one random draw per element.
template <class T>
void Shuffle(std::vector<T>& items, engine::Rng& rng) {
  std::vector<std::pair<float, size_t>> keys;
  for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(rng.Value(), i);
  // Equal draws keep their old order. Draws 0.7, 0.2, 0.5 for A, B, C give B, C, A.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  for (const auto& k : keys) out.push_back(std::move(items[k.second]));
  items = std::move(out);
}
}  // namespace

void Level::OnEnable() {
  // Enabling again must neither spawn a second set nor subscribe twice.
  if (_started) return;
  _started = true;

  const int level = LevelState::level_number;
  // Milliseconds within the current second, 0 to 999: 1234567 microseconds give 1234, then 234.
  // Adding level 12 makes the seed 246.
  const int64_t millisecond = engine::Clock::WallMicros() / 1000 % 1000;
  engine::Rng rng(static_cast<uint64_t>(millisecond + level));
  Shuffle(list_enemy, rng);
  Shuffle(list_random_position, rng);

  // Repeated entries are the weights: below level 30, 3 fills 13 of 19 slots, 4 fills 5 and 5
  // fills 1; from level 30 on, 4 fills 14 of 20 and 5 fills 6. Range must leave out its upper
  // bound, or the index could pass the table's end.
  const int count = level < 30
                        ? random_enemy_before_30[rng.Range(0, static_cast<int>(std::size(random_enemy_before_30)))]
                        : random_enemy_after_30[rng.Range(0, static_cast<int>(std::size(random_enemy_after_30)))];
  if (!list_map.empty() && list_map[0]) list_map[0]->SetActive(true);

  int spawned = 0;
  if (list_enemy.empty() || list_random_position.empty()) {
    Log::Error("Level: no enemy templates or no positions; nothing spawned");
  } else {
    for (int i = 0; i < count; ++i) {
      // Both lists wrap round: with 3 templates, the fourth enemy uses the first template again.
      const auto& t = list_enemy[static_cast<size_t>(i) % list_enemy.size()];
      engine::Transform* pos = list_random_position[static_cast<size_t>(i) % list_random_position.size()].Get();
      // A gap in either list costs its enemy, so spawned can end below count.
      if (!t || !pos) continue;
      engine::GameObject* go = engine::Instantiate(*t, pos);
      go->transform()->SetLocalPosition(spawnPos);
      if (Enemy* e = go->GetComponentInChildren<Enemy>()) {
        e->Init();
        ++spawned;
      } else {
        Log::Info("no enemy comp");
      }
      if (engine::Transform* holder = pos->Find("Box"); holder && destrucive_box) {
        engine::GameObject* box = engine::Instantiate(*destrucive_box, holder);
        box->transform()->SetLocalPosition(spawnPos);
      }
    }
  }
  Log::InfoF("Start spawn level {} enemy number {} count {}", level, count, spawned);

  if (const auto& bus = EventManager::Instance()) {
    bus->EnemyIsKilled.Add(this, &Level::EnemyIsKilledCallBack);
    _subscribed = true;
  }
  if (engine::Camera* cam = engine::Camera::Main()) _camTrans = cam->transform();
  LookAtNearestEnemy(_camTrans.Get());
}

void Level::OnDestroy() {
  if (!_subscribed) return;
  if (const auto& bus = EventManager::Instance()) bus->EnemyIsKilled.Remove(this, &Level::EnemyIsKilledCallBack);
  _subscribed = false;
}

Enemy* Level::LookAtNearestEnemy(engine::Transform* camTransform) {
  const engine::Vector3 from = camTransform ? camTransform->position() : transform()->position();
  const int best = LevelMapManager::FindNearestLive(*this, from, _enemies);
  if (best < 0) return nullptr;
  Enemy* nearest = _enemies[static_cast<size_t>(best)].Get();
  _nearestEnemy = nearest;
  if (engine::GameObject* rig = engine::GameObject::Find("CameraManager"))
    if (auto* cam = rig->GetComponent<CameraManager>()) cam->setNearestEnemy(nearest);
  nearest->MoveState();
  Log::InfoF("LookAtNearestEnemy {} dist {}", _enemies.size(), best);
  return nearest;
}

void Level::EnemyIsKilledCallBack() {
  ++KilledEnemies;
  // OnEnable may have run before there was a main camera, so the lookup is tried again.
  if (!_camTrans)
    if (engine::Camera* cam = engine::Camera::Main()) _camTrans = cam->transform();
  LookAtNearestEnemy(_camTrans.Get());
  // Other enemies of the scene report on the same bus; the win is reported once.
  if (!_enemies.empty() || _won) return;
  engine::GameObject* drumlin = engine::GameObject::Find("Drumlin");
  LevelState* m = drumlin ? drumlin->GetComponent<LevelState>() : nullptr;
  if (m) {
    // Set only when the controller is found, so a later kill report can try again, and set before
    // the call, so a report raised inside it cannot win twice.
    _won = true;
    m->LoadNextLevel();
  } else {
    Log::Error("Level: the level is won but there is no object \"Drumlin\" with the game controller");
  }
}
