/*
 * Builds and tears down levels and decides when a normal one is won. SetUpLevel loads and checks
 * the record, returns the old map to its pool, takes the new one and starts a routine that places
 * the enemies or the boss. After that, kill events drive it: each one looks again for live enemies
 * under this object, re-aims the camera at the nearest and, when none is left, asks the controller
 * for the next level. The record, the current map and the frame of the last build are the state
 * these steps share, so Reset has to come before they are set again.
 */
#include "game/gameflow/LevelMapManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/ads/AdmixBannerController.h"
#include "game/combat/CameraManager.h"
#include "game/combat/Enemy.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

using engine::Log;

namespace {
// The Required references are used below without a null check. Entries of mapList and
// enemyTemplates may be empty, and are checked where they are picked.
engine::Registrar reg([] {
  engine::RegisterComponent<LevelMapManager>("LevelMapManager")
      .Required("_camManager", &LevelMapManager::_camManager)
      .Required("_bossListSo", &LevelMapManager::_bossListSo)
      .Required("destructiveBox", &LevelMapManager::destructiveBox)
      .Field("enemyTemplates", &LevelMapManager::enemyTemplates)
      .Field("mapList", &LevelMapManager::mapList)
      .Required("mapBoss", &LevelMapManager::mapBoss)
      .Field("spawnPos", &LevelMapManager::spawnPos);
});

std::string Point(const engine::Transform* t) {
  if (!t) return "none";
  const engine::Vector3 p = t->position();
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
}
}  // namespace

// An enemy can still be enabled while an object above it is already marked for destruction, so the
// whole chain of parents is walked.
bool LevelMapManager::IsLive(const Enemy* enemy) {
  if (!enemy || !enemy->isActiveAndEnabled() || enemy->isDestroyRequested()) return false;
  // Destroying an object marks only that object until the flush; its children go with it.
  for (const engine::Transform* t = enemy->transform(); t; t = t->parent())
    if (t->gameObject()->isDestroyRequested()) return false;
  return true;
}

void LevelMapManager::Awake() {
  if (engine::Camera* cam = engine::Camera::Main()) _camTrans = cam->transform();
}

engine::Transform* LevelMapManager::CamTransform() {
  // Cameras register when enabled, which in a scene load comes after every creation hook.
  if (!_camTrans)
    if (engine::Camera* cam = engine::Camera::Main()) _camTrans = cam->transform();
  return _camTrans.Get();
}

void LevelMapManager::OnEnable() {
  // The subscription lasts until OnDestroy, not until a disable, so enabling again comes through
  // here. Adding the handler twice would count a kill twice.
  if (_subscribed) return;
  if (const auto& bus = EventManager::Instance()) {
    bus->EnemyIsKilled.Add(this, &LevelMapManager::EnemyIsKilledCallBack);
    _subscribed = true;
  } else {
    Log::Error("LevelMapManager: no EventManager in the scene; kills will not be counted");
  }
}

void LevelMapManager::OnDestroy() {
  if (!_subscribed) return;
  if (const auto& bus = EventManager::Instance())
    bus->EnemyIsKilled.Remove(this, &LevelMapManager::EnemyIsKilledCallBack);
  _subscribed = false;
}

Manager* LevelMapManager::Controller() {
  if (!_manager) _manager = Manager::Instance.Get();
  return _manager.Get();
}

// Level 207, for example, loads record 107; the error names both the record's file and the level
// that asked for it.
std::shared_ptr<LevelInfo> LevelMapManager::LoadLevelInfo(int level) {
  const int record = LevelInfo::RecordNumber(level);
  const std::string path = LevelInfo::ResourcePath(record);
  auto info = engine::Resources::Load<LevelInfo>(path);
  if (!info) {
    throw engine::ContentError("resources/" + path + ".json", "",
                               fmt::format("expected the level record of level {} (a LevelInfo)", level));
  }
  Log::InfoF("Setup map {}", record);
  return info;
}

void LevelMapManager::SetUpLevel(bool isBoss) {
  // Everything that can fail is checked before the level in play is touched.
  auto info = LoadLevelInfo(UserData::CurrentLevel());
  // A boss level does not use Map. For a normal level this also guards the index that
  // BuildNormalLevel takes into mapList.
  if (!isBoss) {
    const int maps = static_cast<int>(mapList.size());
    if (info->Map < 1 || info->Map > maps || !mapList[static_cast<size_t>(info->Map - 1)])
      throw engine::ContentError(info->FileName(), "/Map",
                                 fmt::format("a normal map number in 1..{} (found {})", maps, info->Map));
  }

  // Has to come before the new record is stored, since it drops the current one and stops the old
  // spawn routine.
  Reset();
  _currentLevelInfo = std::move(info);
  isBossMap = isBoss;
  bannerShowed = false;
  // EnemyIsKilledCallBack compares against this frame, so that enemies removed with the old map
  // cannot win the new level.
  _builtFrame = engine::Time::frameCount();
  if (isBoss)
    BuildBossLevel();
  else
    BuildNormalLevel();
}

void LevelMapManager::Reset() {
  _currentLevelInfo.reset();
  // A spawn still waiting for its frame belongs to the level that is going.
  if (_spawnRoutine.isRunning()) StopCoroutine(_spawnRoutine);
  // Walks a copy, so the loop stays valid if returning a map changes this object's children.
  const std::vector<engine::Transform*> children = transform()->children();
  for (engine::Transform* child : children)
    if (auto* map = child->gameObject()->GetComponent<LevelMap>()) map->ReturnToPool();
}

// The map is put under this object because both Reset, when it looks for maps to return, and
// FindNearestLive, when it looks for enemies, search only below it.
LevelMap* LevelMapManager::TakeMap(const std::shared_ptr<engine::Template>& map) {
  auto* m =
      PooledObject::GetPooledInstance<LevelMap>(map, transform()->position(), engine::Quaternion::Identity(), true);
  m->transform()->SetParent(transform(), true);
  _currentMap = m;
  _admixBannerController = m->gameObject()->GetComponentInChildren<AdmixBannerController>();
  return m;
}

void LevelMapManager::BuildNormalLevel() {
  const LevelInfo& info = *_currentLevelInfo;
  _hasBox = false;
  currentEnemyNumber = info.TotalEnemy;
  Log::Info("spawn map ");
  // The next boss level then picks its boss afresh; SpawnBoss reuses a template that is still set.
  _bossTemplate.reset();
  LevelMap* map = TakeMap(mapList[static_cast<size_t>(info.Map - 1)]);

  _boxPositions.clear();
  const int positions = static_cast<int>(map->enemyPos.size());
  for (size_t i = 0; i < info.Box.size(); ++i) {
    const int v = info.Box[i];
    // A bad box entry costs only that box: it is logged and left out, and the level is still
    // built. What remains in _boxPositions can be used as an index without another check.
    if (v < 0 || v >= positions || !map->enemyPos[static_cast<size_t>(v)]) {
      Log::ErrorF("{}: /Box/{}: position {} is not on map {} ({} positions); ignored", info.FileName(), i, v, info.Map,
                  positions);
      continue;
    }
    _boxPositions.push_back(v);
  }
  if (!info.Box.empty()) {
    _hasBox = true;
    Log::Info("spawn box ");
    // With boxes listed as [4, 0, 7] only position 4 gets a box, yet SpawnEnemy still puts 4, 0
    // and 7 at the head of its list.
    for (int v : _boxPositions) {
      // A 0 ends the boxes (position 0 still takes part in the spawn list).
      if (v == 0) break;
      engine::GameObject* box = engine::Instantiate(*destructiveBox, map->enemyPos[static_cast<size_t>(v)].Get());
      box->transform()->SetLocalPosition(kBoxLocalPosition);
    }
  }
  _spawnRoutine = StartCoroutine(SpawnEnemy());
}

// Makes one ordered list of positions, the box positions first and then a random draw from the
// others, and hands it out to the enemy types in turn. Enemies therefore stand at the boxes before
// any free position is used.
engine::Coroutine LevelMapManager::SpawnEnemy() {
  const std::shared_ptr<LevelInfo> info = _currentLevelInfo;
  LevelMap* map = _currentMap.Get();
  enemySpawnPointsWithBox.clear();
  enemySpawnPoints.clear();
  enemiesSpawn.clear();
  _enemies.clear();

  if (_hasBox) {
    for (int v : _boxPositions) enemySpawnPointsWithBox.push_back(map->enemyPos[static_cast<size_t>(v)]);
    Log::InfoF("Level has box {}", enemySpawnPointsWithBox.size());
  }
  const int boxSpots = static_cast<int>(enemySpawnPointsWithBox.size());

  std::vector<engine::Ref<engine::Transform>> free;
  for (const auto& pos : map->enemyPos) {
    if (!pos) continue;
    if (std::find(enemySpawnPointsWithBox.begin(), enemySpawnPointsWithBox.end(), pos) == enemySpawnPointsWithBox.end())
      free.push_back(pos);
  }
  // The draw covers the enemies left after the box positions: 6 enemies and 2 box spots on a map
  // of 10 positions draw 4 of the 8 free ones. The clamp keeps it at 0 when boxes outnumber
  // enemies, and at the free positions when there are too few.
  const int k = std::clamp(info->TotalEnemy - boxSpots, 0, static_cast<int>(free.size()));
  enemySpawnPoints = ExtensionClass::RandomizeCollection(free, k);
  enemySpawnPointsWithBox.insert(enemySpawnPointsWithBox.end(), enemySpawnPoints.begin(), enemySpawnPoints.end());

  // Where the current type starts in the spawn list. Counts of [2, 0, 3] give entries 0 and 1 to
  // type 0 and entries 2 to 4 to type 2.
  int p = 0;
  for (size_t i = 0; i < info->Enemy.size(); ++i) {
    const int c = info->Enemy[i];
    if (c <= 0) {
      Log::Info("enemy is 0 ");
      continue;
    }
    Log::InfoF("enemy type {} number {} to {} in {} ", i, c, p, k);
    if (i >= enemyTemplates.size() || !enemyTemplates[i]) {
      Log::ErrorF("{}: /Enemy/{}: no enemy template {} ({} in the list); none spawned", info->FileName(), i, i,
                  enemyTemplates.size());
    } else {
      // More enemies than spawn positions: only as many as there are positions.
      for (int j = p; j < p + c && j < static_cast<int>(enemySpawnPointsWithBox.size()); ++j)
        if (engine::Transform* pos = enemySpawnPointsWithBox[static_cast<size_t>(j)].Get())
          SpawnOneEnemy(static_cast<int>(i), pos);
    }
    // Moves on even when the template was missing, so the types after it keep the entries they
    // would have had.
    p += c;
  }

  // The enemies are placed by now; the first aim, and the banner it starts, come a frame later. If
  // the level is replaced in between, Reset stops the routine here.
  co_await engine::NextFrame{};
  LookAtNearestEnemy(CamTransform());
  Log::InfoF("Start spawn level {} enemy number {} count", UserData::CurrentLevel(), currentEnemyNumber);
}

// The enemy is made as a child of its position, so spawnPos is an offset from that position, and
// it is set before Init runs.
void LevelMapManager::SpawnOneEnemy(int index, engine::Transform* pos) {
  engine::GameObject* go = engine::Instantiate(*enemyTemplates[static_cast<size_t>(index)], pos);
  go->transform()->SetLocalPosition(spawnPos);
  Enemy* enemy = go->GetComponentInChildren<Enemy>();
  if (!enemy) {
    Log::Info("no enemy comp");
    return;
  }
  // Holds only until the next LookAtNearestEnemy, which refills the list from the hierarchy.
  _enemies.emplace_back(enemy);
  enemy->Init();
  enemiesSpawn.emplace_back(go);
  Log::InfoF("spawn enemy comp {}", Point(enemy->AimTransform.Get()));
}

void LevelMapManager::BuildBossLevel() {
  // Set before the routine starts because StartBanner passes this number on.
  currentEnemyNumber = _currentLevelInfo->TotalEnemy;
  Log::Info("spawn boss map ");
  TakeMap(mapBoss);
  _spawnRoutine = StartCoroutine(SpawnBoss());
}

engine::Coroutine LevelMapManager::SpawnBoss() {
  // Only the first build of a boss level picks a boss and waits a frame; a retry finds the
  // template still set and goes straight to placing it.
  if (!_bossTemplate) {
    const size_t count = _bossListSo->bossList.size();
    if (count == 0) {
      Log::Error("LevelMapManager: the boss list is empty; no boss to spawn");
      co_return;
    }
    const int raw = UserData::CurrentLevel() / 5 - 1;
    const int n = static_cast<int>(count);
    // Wraps round the list and stays in range for a negative raw value. With 3 bosses, level 5
    // gives 0, level 20 gives 3 and wraps to 0, and a level below 5 gives -1 and wraps to 2.
    const int index = ((raw % n) + n) % n;
    Log::InfoF("boss idx {} - {} ", raw, index);
    _bossTemplate = _bossListSo->bossList[static_cast<size_t>(index)];
    if (!_bossTemplate) {
      Log::ErrorF("LevelMapManager: boss list entry {} is empty; no boss to spawn", index);
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // Read after the wait, so it is the map in play when the boss is placed.
  LevelMap* map = _currentMap.Get();
  if (!map || map->enemyPos.empty() || !map->enemyPos[0]) {
    Log::Error("LevelMapManager: the boss map has no position 0; no boss to spawn");
    co_return;
  }
  // The boss's own component takes over from here: it finds the camera, the rockets and the controller.
  _currentBoss = engine::Instantiate(*_bossTemplate, map->enemyPos[0].Get());
  StartBanner(true);
}

void LevelMapManager::StartBanner(bool isBoss) {
  // LookAtNearestEnemy calls this at every re-aim; the flag, cleared by SetUpLevel, lets only the
  // first call of a level through. It is set before the calls below, so a callback that leads back
  // here starts nothing twice.
  if (bannerShowed) return;
  bannerShowed = true;
  if (_admixBannerController) _admixBannerController->ShowBanner(isBoss, currentEnemyNumber, isRight);
  if (ShowBanner) ShowBanner(isBoss, currentEnemyNumber, isRight);
}

// Collects the enemies again on each call instead of keeping a running list, so spawns and
// removals need no bookkeeping. The scratch list is static and shared by all callers, which ties
// this to one thread.
int LevelMapManager::FindNearestLive(const engine::Component& root, engine::Vector3 from,
                                     std::vector<engine::Ref<Enemy>>& enemies) {
  enemies.clear();
  // Asked every frame while a rocket hunts; the scratch list keeps its capacity so the walk never allocates.
  static std::vector<Enemy*> found;
  found.clear();
  root.gameObject()->CollectInChildren(found, false);
  for (Enemy* e : found)
    if (IsLive(e)) enemies.emplace_back(e);
  if (enemies.empty()) return -1;
  size_t best = 0;
  float bestDistance = engine::Vector3::Distance(enemies[0]->transform()->position(), from);
  for (size_t i = 1; i < enemies.size(); ++i) {
    const float d = engine::Vector3::Distance(enemies[i]->transform()->position(), from);
    // Strictly less, so a tie keeps the earlier enemy: distances of 5, 3 and 3 answer index 1.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<int>(best);
}

// Refills _enemies as a side effect, and EnemyIsKilledCallBack relies on that to see whether the
// level is over. With no live enemy it returns early, and the camera manager and _nearestEnemy
// keep their last target.
Enemy* LevelMapManager::LookAtNearestEnemy(engine::Transform* camTransform) {
  const engine::Vector3 from = camTransform ? camTransform->position() : transform()->position();
  const int best = FindNearestLive(*this, from, _enemies);
  if (best < 0) return nullptr;
  Enemy* nearest = _enemies[static_cast<size_t>(best)].Get();
  _nearestEnemy = nearest;
  _camManager->setNearestEnemy(nearest);
  nearest->MoveState();
  Log::InfoF("LookAtNearestEnemy {} dist {}", _enemies.size(), best);
  // Has to be set before StartBanner, which passes it on; an enemy at exactly x = 0 counts as
  // right.
  isRight = nearest->transform()->position().x >= 0;
  StartBanner(isBossMap);
  return nearest;
}

// Counts the kill, then judges the win by the live enemies left and not by the count, so
// KilledEnemies can be zeroed at any time without affecting the result.
void LevelMapManager::EnemyIsKilledCallBack() {
  // Enemies going with the map itself (the scene unloading) end no level.
  if (isDestroyRequested()) return;
  ++KilledEnemies;
  LookAtNearestEnemy(CamTransform());
  if (!_enemies.empty()) return;
  // The previous level's enemies report in the frame that builds the next one: that is never a win. A
  // boss level is won by its boss, not by the count.
  if (engine::Time::frameCount() == _builtFrame || isBossMap || !_currentLevelInfo) return;
  if (Manager* m = Controller())
    m->LoadNextLevel();
  else
    Log::Error("LevelMapManager: the level is won but there is no game controller");
}
