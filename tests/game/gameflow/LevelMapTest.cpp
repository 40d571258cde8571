/*
 * Tests how levels are built, aimed at, won and checked, in a headless engine. Level map tests
 * mostly call Build, which stores the level number and runs the set-up inside a frame, and then
 * read the outcome from the log, the spawn positions and the enemies live under the manager. On a
 * normal level the aim comes one frame after the set-up, so a test that looks at it runs another
 * frame first. A test with records of its own puts a ContentOverlay in place before the level that
 * reads them is set up. The win tests load the whole main scene instead, and the record and parts
 * tests build no level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/combat/Enemy.h"
#include "game/combat/ObjectPool.h"
#include "game/combat/PathData.h"
#include "game/gameflow/LevelMap.h"
#include "game/gameflow/LevelMapFixture.h"
#include "game/gameflow/LevelRecordChecker.h"
#include "support/EngineFixture.h"

using namespace engine;
using levelmap_test::ContentOverlay;
using levelmap_test::LevelSceneTest;

namespace {

// The enemy and box arguments are JSON array texts pasted in as they are, so a test can write "[2,
// 0, 2]" directly. Nothing here checks that total agrees with the enemy counts.
std::string Record(int level, int mapNumber, const std::string& enemy, const std::string& box, int total) {
  // Doubled braces print as single ones; the single pairs take the arguments in order.
  return fmt::format(
      R"({{"type": "LevelInfo", "Level": {}, "Map": {}, "Enemy": {}, "Boss": -1, "Box": {}, "Rocket": [], "TotalEnemy": {}}})",
      level, mapNumber, enemy, box, total);
}

// An entry whose object is gone still gives a name, so the result keeps the length and the indexes
// of the list.
std::vector<std::string> Names(const std::vector<Ref<Transform>>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t ? t->name() : "<gone>");
  return out;
}

// The roots spawned under a position, by name (enemies and boxes alike).
std::vector<std::string> ChildNames(const Transform* t) {
  // An object asked to be destroyed can still hang under its parent, so it is filtered out to
  // leave what stays in play.
  std::vector<std::string> out;
  for (const Transform* c : t->children())
    if (!c->gameObject()->isDestroyRequested()) out.push_back(c->name());
  return out;
}

// Keeps the order in which the manager's children are searched; the tie test relies on it to say
// which enemy is the earlier one.
std::vector<Enemy*> LiveEnemies(LevelMapManager* map) {
  std::vector<Enemy*> out;
  for (Enemy* e : map->GetComponentsInChildren<Enemy>())
    if (LevelMapManager::IsLive(e)) out.push_back(e);
  return out;
}

TEST(LevelRecordMapping, LevelsPast200CycleThroughRecords100To109) {
  // Up to 200 a level has its own record. Past that the expected values follow 100 + level % 10:
  // 1234 gives 104, and 210 gives 100. Since the cycle is ten long and starts on a multiple of
  // five, a level divisible by 5 lands on a record divisible by 5.
  const std::vector<std::pair<int, int>> table = {{1, 1},     {5, 5},      {100, 100}, {199, 199}, {200, 200},
                                                  {201, 101}, {205, 105},  {209, 109}, {210, 100}, {211, 101},
                                                  {999, 109}, {1000, 100}, {1234, 104}};
  for (auto [level, record] : table) EXPECT_EQ(LevelInfo::RecordNumber(level), record) << level;
  // Boss levels stay on boss records.
  for (int level = 1; level <= 2000; ++level)
    ASSERT_EQ(LevelInfo::RecordNumber(level) % 5 == 0, level % 5 == 0) << level;
  // The path has no "resources/" prefix and no ".json" ending, the form Resources::Load takes.
  EXPECT_EQ(LevelInfo::ResourcePath(12), "_Data/Level12");
}

class LevelMapTest : public LevelSceneTest {};

TEST_F(LevelMapTest, SetUpLoadsTheMappedRecordAndItsMap) {
  // One mapped normal level (201 reads record 101), one that reads its own record, and one mapped
  // boss level (210 reads record 100). They run in the same scene, so the second and third each
  // replace a map already in play.
  for (int level : {201, 3, 210}) {
    SCOPED_TRACE(level);
    LogCapture log;
    Build(level);
    const int record = LevelInfo::RecordNumber(level);
    EXPECT_TRUE(log.Contains(fmt::format("Setup map {}", record)));
    auto info = Resources::Load<LevelInfo>(LevelInfo::ResourcePath(record));
    ASSERT_TRUE(info);
    EXPECT_EQ(map->_currentLevelInfo, info);
    ASSERT_TRUE(map->_currentMap);
    // Map counts from 1 while mapList counts from 0. A boss level takes mapBoss whatever the
    // record's Map says.
    const auto& expected = level % 5 == 0 ? map->mapBoss : map->mapList[static_cast<size_t>(info->Map - 1)];
    EXPECT_EQ(map->_currentMap->name(), ObjectPool::TemplateName(*expected));
    // One map in play, under the manager; the one before went back to its pool.
    int maps = 0;
    for (Transform* c : map->transform()->children()) maps += c->gameObject()->GetComponent<LevelMap>() ? 1 : 0;
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(map->_currentMap->transform()->parent(), map->transform());
    Frames(1);
    if (level % 5 != 0) {
      EXPECT_EQ(static_cast<int>(LiveEnemies(map).size()), info->TotalEnemy);
    }
  }
}

TEST_F(LevelMapTest, BoxPositionsComeFirstAndTakeTheFirstTemplatesEnemies) {
  ASSERT_GE(map->enemyTemplates.size(), 3u);
  // Two enemies of template 0, none of template 1 and two of template 2 make the total of 4. Map 1
  // has six positions: the Box entries claim 3 and 0 in that order, and the other two spawn
  // positions are drawn from the remaining four.
  ContentOverlay overlay({{"_Data/Level7", Record(7, 1, "[2, 0, 2]", "[3, 0]", 4)}});
  LogCapture log;
  Build(7);
  LevelMap* m = map->_currentMap.Get();
  ASSERT_TRUE(m);
  const auto spawn = Names(map->SpawnList());
  // Must stop the test on a mismatch, because the lines below index entries 0 to 3.
  ASSERT_EQ(spawn.size(), 4u);
  EXPECT_EQ(spawn[0], "EnemyPos3");
  EXPECT_EQ(spawn[1], "EnemyPos0");
  // A set drops repeats, so a size of 2 proves the two drawn positions differ.
  const std::set<std::string> rest(spawn.begin() + 2, spawn.end());
  EXPECT_EQ(rest.size(), 2u);  // drawn without repetition
  EXPECT_FALSE(rest.count("EnemyPos3") || rest.count("EnemyPos0"));

  EXPECT_TRUE(log.Contains("spawn map "));
  EXPECT_TRUE(log.Contains("spawn box "));
  EXPECT_TRUE(log.Contains("Level has box 2"));
  EXPECT_TRUE(log.Contains("enemy type 0 number 2 to 0 in 2 "));
  EXPECT_TRUE(log.Contains("enemy is 0 "));
  EXPECT_TRUE(log.Contains("enemy type 2 number 2 to 2 in 2 "));

  const std::string box = ObjectPool::TemplateName(*map->destructiveBox);
  const std::string first = ObjectPool::TemplateName(*map->enemyTemplates[0]);
  const std::string third = ObjectPool::TemplateName(*map->enemyTemplates[2]);
  // A box at position 3 only: the 0 ends the boxes, though position 0 is still a spawn position.
  Transform* pos3 = m->enemyPos[3].Get();
  // The box is expected as the first child and the enemy as the second, which the GetChild indexes
  // below depend on.
  EXPECT_EQ(ChildNames(pos3), (std::vector<std::string>{box, first}));
  EXPECT_EQ(pos3->GetChild(0)->localPosition(), LevelMapManager::kBoxLocalPosition);
  EXPECT_EQ(pos3->GetChild(1)->localPosition(), map->spawnPos);
  EXPECT_EQ(ChildNames(m->enemyPos[0].Get()), (std::vector<std::string>{first}));
  // The first two spawn entries used up template 0's count of 2, and template 1 has a count of 0,
  // so entries 2 and 3 go to template 2.
  for (size_t i = 2; i < 4; ++i)
    EXPECT_EQ(ChildNames(map->SpawnList()[i].Get()), (std::vector<std::string>{third})) << spawn[i];
  EXPECT_EQ(map->currentEnemyNumber, 4);
  EXPECT_EQ(map->enemiesSpawn.size(), 4u);

  // The aim waits one frame.
  EXPECT_FALSE(log.ContainsPrefix("LookAtNearestEnemy"));
  // Runs the frame in which the delayed aim happens; the nearest enemy is picked, handed to the
  // camera rig and set walking there.
  Frames(1);
  EXPECT_TRUE(log.ContainsPrefix("LookAtNearestEnemy 4 dist "));
  EXPECT_TRUE(log.Contains("Start spawn level 7 enemy number 4 count"));
  ASSERT_TRUE(map->_nearestEnemy);
  EXPECT_EQ(rig->_nearestEnemy, map->_nearestEnemy);
  EXPECT_EQ(map->_nearestEnemy->_cur_state, Enemy::CurrentState::Walking);
}

TEST_F(LevelMapTest, MapsStandAheadOfTheCameraWithBoxesOnThePlayersSide) {
  // A copy, so that adding the boss map does not change the manager's own list.
  std::vector<std::shared_ptr<Template>> maps = map->mapList;
  maps.push_back(map->mapBoss);
  for (const auto& t : maps) {
    SCOPED_TRACE(t->path());
    auto* m = PooledObject::GetPooledInstance<LevelMap>(t, map->transform()->position(), Quaternion::Identity(), true);
    ASSERT_FALSE(m->enemyPos.empty());
    for (const auto& pos : m->enemyPos) {
      ASSERT_TRUE(pos);
      const Vector3 p = pos->position();
      EXPECT_LT(p.z, -5.0f) << pos->name();
      // A box stands between its position and the gun.
      const Vector3 box = pos->TransformPoint(LevelMapManager::kBoxLocalPosition);
      // Distances are taken from the world origin, where the camera stands. The box has to be more
      // than 1.5 units closer to it than the spawn position is.
      EXPECT_LT(Vector3::Distance(box, Vector3::Zero()), Vector3::Distance(p, Vector3::Zero()) - 1.5f) << pos->name();
    }
    // Gives the map back before the next one is taken, so they do not pile up in the scene.
    m->ReturnToPool();
  }
}

// The content check refuses a record asking for more enemies than its map has positions, and so does
// the game, as the record loads: the level in play stays.
TEST_F(LevelMapTest, MoreEnemiesThanPositionsIsRefusedAtLoad) {
  Build(9);
  Frames(1);
  Ref<LevelMap> before = map->_currentMap;
  // The enemy count and the total agree at 9, which leaves the map's 6 positions as the one rule
  // broken.
  ContentOverlay overlay({{"_Data/Level7", Record(7, 1, "[9]", "[]", 9)}});
  UserData::SetCurrentLevel(7);
  try {
    // Called directly and not through Build, which would run it inside an engine frame; this way
    // the error reaches the catch below.
    map->SetUpLevel(false);
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "resources/_Data/Level7.json: /TotalEnemy: expected no more enemies than map 1 has positions (6; found 9)");
  }
  EXPECT_EQ(map->_currentMap, before);
}

TEST_F(LevelMapTest, FreePositionsAreRandomButRepeatWithTheSeed) {
  // Reboot resets the process state, so each draw starts from the seed alone. Names are returned
  // rather than transforms, because the next Reboot destroys the scene they belong to.
  const auto draw = [this](uint64_t seed) {
    Reboot(seed);
    Build(1);
    return Names(map->SpawnList());
  };
  const auto first = draw(42);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(draw(42), first);
  std::set<std::vector<std::string>> seen;
  // Two seeds may draw the same positions by chance, so the test asks only that eight seeds do not
  // all agree.
  for (uint64_t seed = 1; seed <= 8; ++seed) seen.insert(draw(seed));
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(LevelMapTest, NearestEnemyTiesGoToTheEarlierOne) {
  // Four enemies of one template, so nothing but distance and list order can decide between them.
  ContentOverlay overlay({{"_Data/Level7", Record(7, 1, "[4]", "[]", 4)}});
  Build(7);
  Frames(1);
  std::vector<Enemy*> live = LiveEnemies(map);
  ASSERT_EQ(live.size(), 4u);
  // Parks all four 40 units away, so that those moved closer below are the only real candidates.
  for (Enemy* e : live) e->transform()->SetPosition({0, 0, -40});
  Transform* cam = map->CamTransform();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->position(), Vector3(0, 0, 0));
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    // Mirrored in x, both stand at the same distance: the root of 4 + 0.25 + 36, about 6.34.
    // Swapping sides on the second pass shows that list order breaks the tie, not left or right,
    // while isRight follows the side of the chosen enemy.
    live[1]->transform()->SetPosition({2 * side, 0.5f, -6});
    live[2]->transform()->SetPosition({-2 * side, 0.5f, -6});
    EXPECT_EQ(map->LookAtNearestEnemy(cam), live[1]);
    EXPECT_EQ(map->_nearestEnemy.Get(), live[1]);
    EXPECT_EQ(rig->_nearestEnemy.Get(), live[1]);
    EXPECT_EQ(map->isRight, side > 0);
  }
  // Strictly nearer wins wherever it stands in the list.
  live[3]->transform()->SetPosition({0, 0.5f, -5});
  // Now about 5.02 away against 6.34, so the last entry of the list beats the two before it.
  EXPECT_EQ(map->LookAtNearestEnemy(cam), live[3]);
  EXPECT_EQ(live[3]->_cur_state, Enemy::CurrentState::Walking);
}

TEST_F(LevelMapTest, BannerStartsOncePerLevelAtTheFirstAim) {
  std::vector<std::tuple<bool, int, bool>> calls;
  // The lambda writes to a local vector, so it must not be called after this test's body ends.
  map->ShowBanner = [&](bool boss, int enemies, bool right) { calls.emplace_back(boss, enemies, right); };
  Build(3);
  EXPECT_TRUE(calls.empty());
  Frames(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<0>(calls[0]), false);
  EXPECT_EQ(std::get<1>(calls[0]), map->currentEnemyNumber);
  EXPECT_EQ(std::get<2>(calls[0]), map->isRight);
  // A second aim on the same level, which must not start the banner again.
  map->LookAtNearestEnemy(map->CamTransform());
  EXPECT_EQ(calls.size(), 1u);
  // Building the same level number again counts as a new level for the banner.
  Build(3);
  Frames(1);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LevelMapTest, AMissingRecordLeavesTheLevelInPlay) {
  Build(9);
  Frames(1);
  Ref<LevelMap> before = map->_currentMap;
  const size_t enemies = LiveEnemies(map).size();
  // The empty text leaves record 8 out of the overlay, so the load finds no file.
  ContentOverlay overlay({{"_Data/Level8", ""}});
  UserData::SetCurrentLevel(8);
  try {
    map->SetUpLevel(false);
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "resources/_Data/Level8.json");
  }
  // The error has to come before anything of level 9 is taken down: the same map stays active, and
  // one frame later it still has as many enemies.
  EXPECT_EQ(map->_currentMap, before);
  EXPECT_TRUE(before->gameObject()->activeSelf());
  Frames(1);
  EXPECT_EQ(LiveEnemies(map).size(), enemies);
}

// The boss branch, with a boss list of our own: bosses themselves come with their own templates.
class BossBranchTest : public LevelSceneTest {
 protected:
  void SetUp() override {
    // Must come first, since the map manager that receives the list and the banner hook is created
    // there.
    LevelSceneTest::SetUp();
    auto list = std::make_shared<BossListSO>();
    for (const char* name : {"BossA", "BossB"}) {
      // A template with nothing but a name is enough to spawn an object, and the name tells the
      // two bosses apart.
      auto t = std::make_shared<Template>();
      t->SetPath(std::string("Test/") + name);
      t->SetRoot(Json{{"name", name}});
      list->bossList.push_back(t);
    }
    map->_bossListSo = list;
    map->ShowBanner = [this](bool boss, int, bool) { banners.push_back(boss); };
  }
  // The boss is spawned under the first enemy position of the boss map.
  std::vector<std::string> AtBossPosition() const { return ChildNames(map->_currentMap->enemyPos[0].Get()); }
  std::vector<bool> banners;
};

TEST_F(BossBranchTest, FirstAttemptWaitsOneFrameARetryNone) {
  LogCapture log;
  Build(10);
  EXPECT_TRUE(log.Contains("spawn boss map "));
  // The numbers fit level / 5 - 1, then the remainder by the list's length: level 10 gives 1, and
  // 1 % 2 is 1, BossB. Level 15 below gives 2, and 2 % 2 is 0, BossA.
  EXPECT_TRUE(log.Contains("boss idx 1 - 1 "));
  // The set-up frame has passed but the first attempt holds both the boss and its banner back for
  // one more.
  EXPECT_TRUE(AtBossPosition().empty());
  EXPECT_TRUE(banners.empty());
  Frames(1);
  EXPECT_EQ(AtBossPosition(), (std::vector<std::string>{"BossB"}));
  EXPECT_EQ(banners, (std::vector<bool>{true}));
  Ref<GameObject> first = map->_currentBoss;

  // Lost and rebuilt: the same boss at once, in the frame of the set-up.
  log.Clear();
  Build(10);
  // No index is logged, because the retry reuses the remembered boss instead of choosing one.
  EXPECT_FALSE(log.ContainsPrefix("boss idx"));
  // The reference reads as empty once its object is destroyed, so the retry has a new boss object
  // and not the old one.
  EXPECT_FALSE(first);
  EXPECT_EQ(AtBossPosition(), (std::vector<std::string>{"BossB"}));
  EXPECT_EQ(banners.size(), 2u);

  // A normal level forgets the choice; the list wraps round after its last entry.
  Build(11);
  Frames(1);
  log.Clear();
  Build(15);
  EXPECT_TRUE(log.Contains("boss idx 2 - 0 "));
  // The wait is back, which shows that level 11 in between cleared the remembered choice.
  EXPECT_TRUE(AtBossPosition().empty());
  Frames(1);
  EXPECT_EQ(AtBossPosition(), (std::vector<std::string>{"BossA"}));
}

// The first attempt at a boss level stands without its boss for a frame, just as the old level's
// enemies report their removal. Those reports are counted, but an empty map at that moment must
// not pass for a won level.
TEST_F(BossBranchTest, EnemiesLeavingABossLevelNeverWinIt) {
  Build(9);
  Frames(1);
  ASSERT_FALSE(LiveEnemies(map).empty());
  LogCapture log;
  Build(10);
  // Long enough to cover the old enemies' removal and the delayed boss.
  Frames(3);
  EXPECT_FALSE(log.ContainsPrefix("LevelMapManager: the level is won"));
  EXPECT_GT(map->KilledEnemies, 0);
}

// The main scene, whose game controller wins the level and builds the next one.
class LevelWinTest : public LevelSceneTest {
 protected:
  void SetUp() override {
    // Skips LevelSceneTest::SetUp, whose Boot would build the small test scene. The inherited
    // TearDown still shuts the engine down, and root and rig stay null in these tests.
    testing_support::ProcessTest::SetUp();
    EngineConfig config;
    config.seed = 1;
    Engine::Init(config);
    // Set before the scene loads, so that its controller builds level 3.
    UserData::SetCurrentLevel(3);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    map = manager->_mapManager.Get();
    Frames(2);
  }
  // Destroys the enemy's root object without any hit or damage, so the tests cover the removal
  // report alone.
  static void Kill(Enemy* e) { Object::Destroy(e->EnemyRoot()); }
  Manager* manager = nullptr;
};

TEST_F(LevelWinTest, TheLevelIsWonWhenItsLastEnemyGoes) {
  std::vector<Enemy*> live = LiveEnemies(map);
  ASSERT_GE(live.size(), 2u);
  // The count is static and belongs to the session, so the tests compare against its starting
  // value.
  const int wins = Manager::sessionLevel;
  // Written as i + 1 < size so that the last enemy is spared and an unsigned size cannot wrap
  // below zero.
  for (size_t i = 0; i + 1 < live.size(); ++i) Kill(live[i]);
  Frames(1);
  EXPECT_EQ(Manager::sessionLevel, wins);
  EXPECT_EQ(map->KilledEnemies, static_cast<int>(live.size()) - 1);
  ASSERT_EQ(LiveEnemies(map).size(), 1u);
  // With one enemy left, the aim must have moved on to it.
  EXPECT_EQ(map->_nearestEnemy.Get(), LiveEnemies(map)[0]);

  Kill(LiveEnemies(map)[0]);
  Frames(1);
  EXPECT_EQ(Manager::sessionLevel, wins + 1);
  // The controller builds the next level in place a little later.
  ASSERT_TRUE(Engine::RunUntil([] { return UserData::CurrentLevel() == 4; }, 600));
  Frames(2);
  EXPECT_FALSE(LiveEnemies(map).empty());
  // Taking the old level down and building the new one must not count as another win.
  EXPECT_EQ(Manager::sessionLevel, wins + 1);
}

// A shotgun or grenade that takes the last two figures together: both removals report the level
// empty, and the level is still won once.
TEST_F(LevelWinTest, TheLastTwoEnemiesGoneInOneFrameWinTheLevelOnce) {
  std::vector<Enemy*> live = LiveEnemies(map);
  ASSERT_GE(live.size(), 2u);
  const int wins = Manager::sessionLevel;
  // Leaves exactly two enemies standing for the double kill.
  for (size_t i = 0; i + 2 < live.size(); ++i) Kill(live[i]);
  Frames(1);
  live = LiveEnemies(map);
  ASSERT_EQ(live.size(), 2u);
  LogCapture log;
  // Both are destroyed before the next frame runs, so both removals are reported in that same
  // frame.
  Kill(live[0]);
  Kill(live[1]);
  Frames(1);
  EXPECT_EQ(Manager::sessionLevel, wins + 1);
  ASSERT_TRUE(Engine::RunUntil([] { return UserData::CurrentLevel() != 3; }, 600));
  // Keeps running after the change to level 4, so that a second win would have time to show up as
  // level 5.
  Frames(300);
  EXPECT_EQ(UserData::CurrentLevel(), 4);
  EXPECT_EQ(Manager::level_number, 4);
  EXPECT_EQ(log.Count("Set current Level 4"), 1);
  EXPECT_EQ(log.Count("Setup map 4"), 1);
  EXPECT_FALSE(log.ContainsPrefix("Setup map 5"));
}

TEST_F(LevelWinTest, RebuildingNeverWinsTheNewLevel) {
  const int wins = Manager::sessionLevel;
  const size_t before = LiveEnemies(map).size();
  ASSERT_GT(before, 0u);
  // Cleared so that the count below holds only the removals caused by rebuilding.
  map->KilledEnemies = 0;
  // A retry: the old enemies report as they go, while the new ones stand.
  InFrame([this] { map->SetUpLevel(false); });
  // Each old enemy reports once, and none of the new ones does.
  EXPECT_EQ(map->KilledEnemies, static_cast<int>(before));
  EXPECT_EQ(Manager::sessionLevel, wins);
  EXPECT_EQ(LiveEnemies(map).size(), before);

  // Even a level whose figures all failed to spawn is not won by the reports of the one before it.
  auto dummy = std::make_shared<Template>();
  dummy->SetPath("Test/NoEnemy");
  dummy->SetRoot(Json{{"name", "NoEnemy"}});
  // The dummy has no Enemy component, so objects are spawned but none counts as an enemy. The map
  // is then empty of live enemies while the old ones report, the case most easily taken for a win.
  for (auto& t : map->enemyTemplates) t = dummy;
  LogCapture log;
  InFrame([this] { map->SetUpLevel(false); });
  EXPECT_TRUE(log.Contains("no enemy comp"));
  EXPECT_TRUE(LiveEnemies(map).empty());
  Frames(2);
  EXPECT_EQ(Manager::sessionLevel, wins);
  // Two rebuilds each removed one full set of enemies and the dummies add nothing: with 3 enemies
  // the count would be 6.
  EXPECT_EQ(map->KilledEnemies, 2 * static_cast<int>(before));
}

TEST_F(LevelMapTest, KilledEnemiesCountsEveryRemoval) {
  Build(4);
  Frames(1);
  std::vector<Enemy*> live = LiveEnemies(map);
  ASSERT_FALSE(live.empty());
  // The counter starts at 0 in a fresh scene, so a single removal must bring it to 1 even though
  // the level is not over.
  Object::Destroy(live[0]->EnemyRoot());
  Frames(1);
  EXPECT_EQ(map->KilledEnemies, 1);
  EXPECT_EQ(LiveEnemies(map).size(), live.size() - 1);
}

TEST(LevelRecordCheck, AcceptsEveryRealRecord) {
  Engine::Init({});
  SceneManager::CreateScene("Check");
  EXPECT_NO_THROW(LevelRecordChecker::CheckAll());
  // Runs every registered checker, but only errors that mention the level records fail this test.
  for (const std::string& e : RunContentCheckers()) EXPECT_EQ(e.find("level records"), std::string::npos) << e;
  Engine::Shutdown();
}

TEST(LevelRecordCheck, RejectsBrokenRecordsWithFileAndField) {
  Engine::Init({});
  SceneManager::CreateScene("Check");
  // The cases below rest on the real layout: map 1 with six positions, so indexes 0 to 5, and at
  // least three enemy templates.
  const LevelInfo::Layout layout = LevelRecordChecker::ReadLayout();
  ASSERT_GE(layout.mapPositions.size(), 5u);
  ASSERT_EQ(layout.mapPositions[0], 6);
  ASSERT_GE(layout.enemyTemplates, 3);
  const std::string normal =
      R"({{"type": "LevelInfo", "Level": {}, "Map": {}, "Enemy": {}, "Boss": -1, "Box": {}, "Rocket": [], "TotalEnemy": {}}})";
  struct Case {
    // Chooses the file name. The text carries its own Level, so the two can disagree, as in the
    // case that writes 6 into level 7's file.
    int level;
    std::string text;
    std::string pointer;
  };
  // Each case breaks one rule and expects the pointer to the field at fault, with an index when
  // one entry is to blame. "[2, 1]" adds up to 3 against a total of 4, "[7]" asks for more than
  // six positions, and "[1, 2, 3]" puts three boxes before two enemies. In "[1, 6]" position 6 is
  // past the last one, 5, and in "[2, 2]" the second entry repeats the first. Level 10 is a boss
  // level and accepts neither enemies nor boxes.
  const std::vector<Case> cases = {
      {7, fmt::format(fmt::runtime(normal), 7, 0, "[1]", "[]", 1), "/Map"},
      {7, fmt::format(fmt::runtime(normal), 7, 99, "[1]", "[]", 1), "/Map"},
      {7, fmt::format(fmt::runtime(normal), 6, 1, "[1]", "[]", 1), "/Level"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[2, 1]", "[]", 4), "/Enemy"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[1, -1, 1]", "[]", 1), "/Enemy/1"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[1, 0, 0, 0, 0, 0, 0, 0, 0]", "[]", 1), "/Enemy"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[]", "[]", 0), "/TotalEnemy"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[7]", "[]", 7), "/TotalEnemy"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[2]", "[1, 2, 3]", 2), "/Box"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[3]", "[1, 6]", 3), "/Box/1"},
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[3]", "[2, 2]", 3), "/Box/1"},
      // Counts whose sum passes the top of int.
      {7, fmt::format(fmt::runtime(normal), 7, 1, "[2147483647, 2]", "[]", 1), "/Enemy"},
      {10, fmt::format(fmt::runtime(normal), 10, 1, "[2]", "[]", 2), "/Enemy"},
      {10, fmt::format(fmt::runtime(normal), 10, -1, "[]", "[3]", 1), "/Box"},
  };
  // Each is refused as it loads, in the game as in the check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = LevelInfo::ResourcePath(c.level);
    ContentOverlay overlay({{path, c.text}});
    try {
      Resources::Load<LevelInfo>(path);
      // Unlike FAIL, this does not return, so the other cases still run and the engine is shut
      // down at the end.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "resources/" + path + ".json");
      EXPECT_EQ(e.pointer(), c.pointer) << e.what();
    }
  }
  // The registered check finds a broken record among the real ones.
  {
    ContentOverlay overlay({{"_Data/Level7", fmt::format(fmt::runtime(normal), 7, 1, "[2, 1]", "[]", 4)}});
    const auto errors = RunContentCheckers();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
      // Matches only the start of the error line, the file and the pointer, and leaves the wording
      // after it open.
      return e.find("resources/_Data/Level7.json: /Enemy") != std::string::npos;
    }));
  }
  Engine::Shutdown();
}

class LevelPartsTest : public testing_support::EngineTest {};

TEST_F(LevelPartsTest, GenEnemyPosReplacesThePositions) {
  Template t;
  t.SetPath("Test/Map");
  // The parent is turned half round on purpose. The pairs in enemyCors are world x and z: read as
  // local ones, [-2, -8] would end up at (2, 0, 8).
  t.SetRoot(Json::parse(R"({"name": "Map", "components": [{"type": "LevelMap", "posParent": {"ref": "Positions"},
      "enemyPos": [{"ref": "Positions/Old"}], "enemyCors": [[1, -5], [-2, -8]]}],
      "children": [{"name": "Positions", "rotation": [0, 180, 0], "children": [{"name": "Old"}]}]})"));
  auto* m = Instantiate(t)->GetComponent<LevelMap>();
  // Kept to follow the old position after the list has been replaced.
  Ref<Transform> old = m->enemyPos[0];
  m->GenEnemyPos();
  ASSERT_EQ(m->enemyPos.size(), 2u);
  EXPECT_EQ(m->posParent->childCount(), 2);
  // The old position leaves the parent at once but is destroyed only in the next frame; without
  // that step the child count above would be 3.
  EXPECT_NE(old->parent(), m->posParent.Get());
  EXPECT_EQ(m->enemyPos[0]->name(), "EnemyPos0");
  EXPECT_EQ(m->enemyPos[1]->name(), "EnemyPos1");
  EXPECT_EQ(m->enemyPos[0]->parent(), m->posParent.Get());
  const Vector3 p = m->enemyPos[1]->position();
  EXPECT_NEAR(p.x, -2, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, -8, 1e-4);
  Frames(1);
  EXPECT_FALSE(old);

  // With no coordinates there is nothing to generate from, and the existing positions are kept.
  m->enemyCors.clear();
  m->GenEnemyPos();
  EXPECT_EQ(m->enemyPos.size(), 2u);
}

TEST_F(LevelPartsTest, PathDataFollowsItsWaypointsWhereverItIsPut) {
  auto t = Resources::Load<Template>("Paths/Zigzag");
  ASSERT_TRUE(t);
  auto* path = Instantiate(*t)->GetComponent<PathData>();
  ASSERT_TRUE(path);
  // Put last among the children but at the place of the first, so the repeat has to be recognised
  // by its position.
  GameObject* extra = GameObject::Create("Again", path->transform());
  extra->transform()->SetLocalPosition(path->transform()->GetChild(0)->localPosition());
  path->Init();
  EXPECT_EQ(static_cast<int>(path->Paths.size()), path->transform()->childCount() - 1);  // the repeat is skipped
  const Vector3 before = path->Paths.back();
  path->transform()->SetPosition({3, 0, -12});
  // The points are stored as world positions, so they have to be read again after the path moves.
  path->Init();
  // The path stood at x 0 and z 0 before, so its points shift by the whole new position: 3 in x
  // and -12 in z.
  EXPECT_NEAR(path->Paths.back().x, before.x + 3, 1e-4);
  EXPECT_NEAR(path->Paths.back().z, before.z - 12, 1e-4);
}

}  // namespace
