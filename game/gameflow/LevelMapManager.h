#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/combat/BossListSO.h"
#include "game/gameflow/LevelInfo.h"
#include "game/gameflow/LevelMap.h"

class AdmixBannerController;
class CameraManager;
class Enemy;
class Manager;

// Builds each level in place: loads its record, takes its map from the map's pool, places the boxes and
// the enemies (or, every fifth level, the boss map and the boss) on the map's numbered positions, and
// keeps the camera on the nearest live enemy. Everything a level spawns stands under the map, and the map
// under this object, so the live enemies are exactly the enabled Enemy components below it. When the last
// one goes the level is won.
class LevelMapManager : public engine::Behaviour {
 public:
  // --- Set in the scene -------------------------------------------------------------------------
  engine::Ref<CameraManager> _camManager;
  std::shared_ptr<BossListSO> _bossListSo;
  std::shared_ptr<engine::Template> destructiveBox;
  // Index = enemy template index of LevelInfo.Enemy.
  std::vector<std::shared_ptr<engine::Template>> enemyTemplates;
  // Normal maps; LevelInfo.Map counts from 1.
  std::vector<std::shared_ptr<engine::Template>> mapList;
  std::shared_ptr<engine::Template> mapBoss;
  engine::Vector3 spawnPos{0.0f, -0.65f, 0.0f};

  // --- State ------------------------------------------------------------------------------------
  // The game controller; Manager::Instance when not set.
  engine::Ref<Manager> _manager;
  int currentEnemyNumber = 0;
  // Enemies removed since the controller last zeroed it (1 s after each level load).
  int KilledEnemies = 0;
  std::vector<engine::Ref<Enemy>> _enemies;
  std::vector<engine::Ref<engine::GameObject>> enemiesSpawn;
  std::vector<engine::Ref<engine::Transform>> enemySpawnPoints;
  std::vector<engine::Ref<engine::Transform>> enemySpawnPointsWithBox;
  std::shared_ptr<LevelInfo> _currentLevelInfo;
  engine::Ref<LevelMap> _currentMap;
  // The boss template chosen for this boss level, kept for a retry; normal levels forget it.
  std::shared_ptr<engine::Template> _bossTemplate;
  // The spawned boss's root. Until bosses have their own component this is the hand-off point.
  engine::Ref<engine::GameObject> _currentBoss;
  engine::Ref<Enemy> _nearestEnemy;
  engine::Ref<engine::Transform> _camTrans;
  bool _hasBox = false;
  bool isBossMap = false;
  bool bannerShowed = false;
  bool isRight = false;

  // The in-level ad surfaces of the map in play (each map carries its own set), taken with the map;
  // empty for a map without them.
  engine::Ref<AdmixBannerController> _admixBannerController;
  // Told, besides the surfaces, each time the in-level ads start (at most once per level) with
  // (isBoss, TotalEnemy, isRight): a seam for observers such as tests.
  std::function<void(bool isBoss, int enemyNumber, bool isRight)> ShowBanner;

  static constexpr engine::Vector3 kBoxLocalPosition{0.0f, -0.15f, -2.0f};

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  // Ends the level in play and builds the one numbered UserData::CurrentLevel(). A missing or broken
  // record throws engine::ContentError before anything of the old level changes.
  void SetUpLevel(bool isBoss);
  // The EnemyIsKilled handler.
  void EnemyIsKilledCallBack();
  // Re-aims at the nearest live enemy (ties go to the earlier one) and answers it; nothing when none is left.
  Enemy* LookAtNearestEnemy(engine::Transform* camTransform);

  // The main camera's transform, taken when this component is created, or once a camera is enabled.
  engine::Transform* CamTransform();
  // The spawn positions this level drew, in order (box positions first).
  const std::vector<engine::Ref<engine::Transform>>& SpawnList() const { return enemySpawnPointsWithBox; }

  // Live: enabled, active, and neither it nor anything above it on its way out.
  static bool IsLive(const Enemy* enemy);
  // Fills `enemies` with the live enemies under `root` in hierarchy order and answers the index of
  // the one nearest `from` (ties go to the earlier one), or -1 when there is none.
  static int FindNearestLive(const engine::Component& root, engine::Vector3 from,
                             std::vector<engine::Ref<Enemy>>& enemies);

 private:
  // Loads the record of level n, logging "Setup map {0}".
  std::shared_ptr<LevelInfo> LoadLevelInfo(int level);
  void Reset();
  void BuildNormalLevel();
  void BuildBossLevel();
  LevelMap* TakeMap(const std::shared_ptr<engine::Template>& map);
  engine::Coroutine SpawnEnemy();
  engine::Coroutine SpawnBoss();
  void SpawnOneEnemy(int index, engine::Transform* pos);
  void StartBanner(bool isBoss);
  Manager* Controller();

  // The box positions that exist on the current map, as the record lists them.
  std::vector<int> _boxPositions;
  engine::RoutineHandle _spawnRoutine;
  int64_t _builtFrame = -1;
  bool _subscribed = false;
};
