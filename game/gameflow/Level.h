#pragma once
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

class Enemy;

// A self-contained level: when first enabled it shows its first map, spawns a random number of enemies
// on its own positions (a box under any position that has a child "Box"), and wins through the object
// "Drumlin" when the last of them is gone. No part of the flow creates one: a scene that holds it next to
// LevelMapManager would have two judges of the same win.
class Level : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> list_random_position;
  std::vector<std::shared_ptr<engine::Template>> list_enemy;
  std::vector<engine::Ref<engine::GameObject>> list_map;
  std::shared_ptr<engine::Template> destrucive_box;
  engine::Vector3 spawnPos{0.0f, -0.5f, 0.0f};

  static constexpr int random_enemy_before_30[19] = {3, 3, 3, 3, 4, 4, 5, 4, 3, 3, 3, 3, 3, 3, 4, 4, 3, 3, 3};
  static constexpr int random_enemy_after_30[20] = {5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4, 4, 4};

  int KilledEnemies = 0;
  std::vector<engine::Ref<Enemy>> _enemies;
  engine::Ref<Enemy> _nearestEnemy;
  engine::Ref<engine::Transform> _camTrans;

  void OnEnable() override;
  void OnDestroy() override;

  void EnemyIsKilledCallBack();
  Enemy* LookAtNearestEnemy(engine::Transform* camTransform);

 private:
  bool _started = false;
  bool _won = false;
  bool _subscribed = false;
};
