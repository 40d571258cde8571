#include "game/debug/AutoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Boss.h"
#include "game/combat/BossListSO.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/combat/GunManager.h"
#include "game/combat/MiniBalloon.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/GunName.h"
#include "game/playerdata/UserData.h"
#include "game/settings/SettingPanel.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The main scene, loaded whole from a fresh store, as `drumlin --autoplay` plays it.
class AutoPlayerTest : public testing_support::EngineTest {
 protected:
  void Load(int storedLevel = 0) {
    if (storedLevel > 0) UserData::SetCurrentLevel(storedLevel);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
  }
  void Equip(GunName gun) {
    EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, GunManager::Instance()->GetGunIdByGunName(gun));
    ASSERT_EQ(manager->current_gun_name, gun);
  }
  AutoPlayer* StartBot() {
    AutoPlayer* bot = GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    bot->onLevelFinished = [this](int level, bool won, double seconds) { finished.push_back({level, won, seconds}); };
    return bot;
  }
  // Runs frames until a level ends or `seconds` of game time have gone by.
  void PlayFor(double seconds) {
    const double until = Time::time() + seconds;
    while (finished.empty() && Time::time() < until) Frames(1);
  }
  Bullet* NewestBullet() const {
    Bullet* newest = nullptr;
    for (const auto& ref : manager->_bulletManager->bullets())
      if (Bullet* b = ref.Get(); b && !b->CanUse() && (!newest || b->lifeTime() > newest->lifeTime())) newest = b;
    return newest;
  }

  struct Finished {
    int level;
    bool won;
    double seconds;
  };
  std::vector<Finished> finished;
  Manager* manager = nullptr;
};

// Distance from `p` to the segment a–b.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float len2 = ab.SqrMagnitude();
  const float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (a + ab * t - p).Magnitude();
}

// ------------------------------------------------------------------------------------------------
// Playing

// Level 1 in every firing family: the pistol and the grenade launcher tap, the shotgun taps slower,
// the automatic gun is held and dragged. A level lasts a few seconds; 30 s of game time is a loose
// bound that a bot firing in the wrong place, or not at all, never meets.
class AutoPlayerGunTest : public AutoPlayerTest, public testing::WithParamInterface<GunName> {};

TEST_P(AutoPlayerGunTest, WinsLevelOneWithoutALoss) {
  Load();
  Frames(1);
  Equip(GetParam());
  AutoPlayer* bot = StartBot();
  PlayFor(30.0);
  ASSERT_EQ(finished.size(), 1u) << "no level ended within 30 s of game time";
  EXPECT_EQ(finished[0].level, 1);
  EXPECT_TRUE(finished[0].won);
  EXPECT_EQ(bot->stats().levelsWon, 1);
  EXPECT_EQ(bot->stats().levelsLost, 0);
  EXPECT_GT(bot->stats().shots, 0);
  EXPECT_EQ(manager->current_gun_name, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, AutoPlayerGunTest,
                         testing::Values(GunName::PISTON1, GunName::SMG3, GunName::SHOTGUN1, GunName::LAUNCHER1),
                         [](const testing::TestParamInfo<GunName>& gun) { return ToString(gun.param); });

// A few levels further on, with more and heavier figures, the bot still clears each level it meets.
TEST_F(AutoPlayerTest, ClearsLevelsSixToNineInARow) {
  Load(6);
  Frames(1);
  AutoPlayer* bot = StartBot();
  for (int level = 6; level <= 9; ++level) {
    SCOPED_TRACE(level);
    finished.clear();
    PlayFor(60.0);
    ASSERT_EQ(finished.size(), 1u) << "level " << level << " did not end within 60 s of game time";
    EXPECT_EQ(finished[0].level, level);
    EXPECT_TRUE(finished[0].won);
  }
  EXPECT_EQ(bot->stats().levelsLost, 0);
}

// `drumlin --autoplay --levels N` stops once the bot has finished its levels: the N-th win is stored
// and the next level has started, past a rating prompt (the run's tenth win) that the bot closes.
TEST_F(AutoPlayerTest, FinishesItsLevelsOnceTheLastWinIsStored) {
  for (int wonBefore : {0, 9}) {
    SCOPED_TRACE(wonBefore);
    Load(3);
    Manager::sessionLevel = wonBefore;
    Frames(1);
    AutoPlayer* bot = StartBot();
    bool prompted = false;
    const double until = Time::time() + 60.0;
    while (!bot->FinishedLevels(1) && Time::time() < until) {
      Frames(1);
      prompted = prompted || manager->_settingPanel->gameObject()->activeSelf();
    }
    ASSERT_TRUE(bot->FinishedLevels(1));
    EXPECT_EQ(bot->stats().levelsWon, 1);
    EXPECT_EQ(UserData::CurrentLevel(), 4);
    EXPECT_EQ(Manager::level_number, 4);
    EXPECT_EQ(prompted, wonBefore == 9);
    // The next case starts from a clean process, as a fresh run does.
    TearDown();
    SetUp();
    finished.clear();
  }
}

TEST(AutoPlayerStatsTest, TheSummaryNamesEachBossOnceWithTheLevelsItWasMetIn) {
  AutoPlayer::Stats stats;
  EXPECT_EQ(stats.BossSummary(), "none");
  for (const char* boss : {"Boss_Giant", "Boss_Jelly", "Boss_Giant", "Boss_Golem", "Boss_Giant"}) stats.NoteBoss(boss);
  EXPECT_EQ(stats.BossSummary(), "Boss_Giant (3), Boss_Jelly (1), Boss_Golem (1)");
}

// Every boss of the list, in the loaded main scene: the classic ones fall to their balloon parts and
// pelvis ring, the small-balloon ones to their hearts; rockets fired meanwhile are shot down. The bot
// names the boss it met, and turns down the try-gun offer of an even level.
class AutoPlayerBossTest : public AutoPlayerTest, public testing::WithParamInterface<int> {};

TEST_P(AutoPlayerBossTest, WinsTheBossLevelAndNamesItsBoss) {
  const int level = GetParam();
  Load(level);
  Frames(1);
  AutoPlayer* bot = StartBot();
  PlayFor(120.0);
  ASSERT_EQ(finished.size(), 1u) << "boss level " << level << " did not end within 120 s of game time";
  EXPECT_EQ(finished[0].level, level);
  EXPECT_TRUE(finished[0].won) << "lost after " << finished[0].seconds << " s";
  auto list = Resources::Load<BossListSO>("_Data/BossList");
  ASSERT_TRUE(list);
  const size_t index = static_cast<size_t>(level / 5 - 1) % list->bossList.size();
  ASSERT_EQ(bot->stats().bossesMet.size(), 1u);
  EXPECT_EQ(bot->stats().bossesMet[0].name, list->bossList[index]->root().value("name", ""));
  EXPECT_EQ(bot->stats().bossesMet[0].levels, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryBoss, AutoPlayerBossTest, testing::Values(5, 10, 15, 20));

// A boss of small balloons falls once enough of them pop: the bot's shots at its hearts pop whole
// groups, and the cascade takes the rest before the level ends.
TEST_F(AutoPlayerTest, TakesASmallBalloonBossApartByItsHearts) {
  Load(10);
  Frames(1);
  StartBot();
  std::vector<MiniBalloon*> minis;
  while (minis.empty() && Time::time() < 5.0) {
    Frames(1);
    minis = GameObject::FindObjectsOfType<MiniBalloon>();
  }
  ASSERT_FALSE(minis.empty()) << "level 10's boss is not made of small balloons";
  std::vector<Ref<MiniBalloon>> refs(minis.begin(), minis.end());
  std::vector<Ref<MiniBalloon>> hearts;
  for (auto& r : refs)
    if (r->heartBalloon) hearts.push_back(r);
  ASSERT_FALSE(hearts.empty());
  // By the time the boss starts dying, a heart has gone.
  Boss* boss = GameObject::FindObjectOfType<Boss>();
  ASSERT_TRUE(boss);
  Ref<Boss> bossRef(boss);
  while (bossRef && !bossRef->bossDie && Time::time() < 60.0) Frames(1);
  ASSERT_TRUE(bossRef && bossRef->bossDie) << "the boss did not start dying within 60 s";
  EXPECT_TRUE(std::any_of(hearts.begin(), hearts.end(), [](const Ref<MiniBalloon>& h) { return h && h->isExploded; }));
  PlayFor(10.0);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].won);
  for (auto& r : refs) {
    if (!r) continue;
    EXPECT_TRUE(r->isExploded) << r->gameObject()->name() << " survived the cascade";
  }
}

// Rockets come before the boss: a volley from every launch point of the largest boss, whose small
// balloons would otherwise keep the bot busy for the whole fight, is shot down within a few seconds.
TEST_F(AutoPlayerTest, ShootsDownARocketVolleyFirst) {
  Load(20);
  Frames(1);
  StartBot();
  Boss* boss = nullptr;
  while (!boss && Time::time() < 3.0) {
    Frames(1);
    boss = GameObject::FindObjectOfType<Boss>();
  }
  ASSERT_TRUE(boss);
  while (manager->isPaused() && Time::time() < 10.0) Frames(1);  // the try-gun offer, turned down
  ASSERT_FALSE(manager->isPaused());
  RocketManager* rockets = GameObject::Find("RocketManager")->GetComponent<RocketManager>();
  ASSERT_TRUE(rockets);
  std::vector<Ref<BalloonRocket>> volley;
  for (const auto& source : boss->rocketSourceList)
    for (int mulFactor : {1, -1})
      volley.emplace_back(rockets->LaunchRocket(mulFactor, source->position(), boss->_rocketMat));
  ASSERT_GE(volley.size(), 4u);
  // A rocket shot down is reused by the boss's next launch: note each one's first moment idle.
  std::vector<bool> downed(volley.size(), false);
  const double until = Time::time() + 5.0;
  while (finished.empty() && Time::time() < until) {
    Frames(1);
    for (size_t i = 0; i < volley.size(); ++i)
      if (volley[i] && volley[i]->canUse) downed[i] = true;
  }
  EXPECT_TRUE(finished.empty()) << "the level ended while the volley flew";
  for (size_t i = 0; i < volley.size(); ++i) EXPECT_TRUE(downed[i]) << "rocket " << i << " was still flying after 5 s";
}

// ------------------------------------------------------------------------------------------------
// Aiming

// A touch at the computed point, through the real input path, sends the gun's bullet through the
// target: the gun turns first (moving its muzzle) and the bullet flies parallel to the camera ray.
// Targets all over the view, near and far; the level's map and figures are switched off so that the
// bullets fly free.
TEST_F(AutoPlayerTest, AimPointSendsTheBulletThroughTheTarget) {
  Load();
  Frames(2);
  for (Transform* map : manager->_mapManager->transform()->children()) map->gameObject()->SetActive(false);
  const Camera* camera = manager->mainCamera.Get();
  ASSERT_TRUE(camera);
  struct Case {
    Vector2 viewport;  // where the target appears, as a share of the screen
    float depth;       // and how far in front of the camera
  };
  const Case cases[] = {{{0.5f, 0.3f}, 6.0f},   {{0.1f, 0.45f}, 10.0f}, {{0.75f, 0.35f}, 14.0f},
                        {{0.6f, 0.75f}, 25.0f}, {{0.35f, 0.5f}, 40.0f}, {{0.7f, 0.6f}, 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "viewport " << c.viewport.x << "," << c.viewport.y << " depth " << c.depth);
    Frames(30);  // bullets of the previous case out of the way; the camera has moved on meanwhile
    const Vector3 target = camera->ViewportToWorldPoint({c.viewport.x, c.viewport.y, c.depth});
    const std::optional<Vector2> screen = AutoPlayer::AimPoint(*manager, target);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(AutoPlayer::Fires(*manager, *screen)) << "touch at " << screen->x << "," << screen->y;
    InputScript::SetPointer(*screen, true);
    Frames(1);
    InputScript::SetPointer(*screen, false);
    Bullet* bullet = NewestBullet();
    ASSERT_TRUE(bullet);
    ASSERT_GT(bullet->lifeTime(), 2.4f) << "no fresh bullet";
    float closest = std::numeric_limits<float>::max();
    Vector3 last = bullet->transform()->position();
    for (int f = 0; f < 90 && !bullet->CanUse(); ++f) {
      Frames(1);
      const Vector3 now = bullet->transform()->position();
      closest = std::min(closest, DistanceToSegment(target, last, now));
      last = now;
    }
    EXPECT_LT(closest, 0.02f);
  }
}

// Without the gun's turn the muzzle would be taken where it stands: the computed point differs, by
// more than a balloon's width at these distances, from the point for a muzzle that stays put. The
// game's gun turns in the hand, its muzzle close to the pivot; here the muzzle stands a long arm ahead
// of it, where the turn moves it most.
TEST_F(AutoPlayerTest, AimPointAllowsForTheMuzzleMovingAsTheGunTurns) {
  Load();
  Frames(2);
  manager->muzzleTransform->SetLocalPosition({0, -0.11f, 1.13f});
  const Camera* camera = manager->mainCamera.Get();
  const Vector3 target = camera->ViewportToWorldPoint({0.15f, 0.8f, 8.0f});
  const std::optional<Vector2> turned = AutoPlayer::AimPoint(*manager, target);
  const std::optional<Vector2> still = AutoPlayer::AimPoint(*camera, manager->muzzleTransform->position(), target);
  ASSERT_TRUE(turned && still);
  const Vector3 muzzle = AutoPlayer::MuzzleAfterTurn(*manager, camera->ScreenToWorldPoint({turned->x, turned->y, 100}));
  const std::optional<Vector2> again = AutoPlayer::AimPoint(*camera, muzzle, target);
  ASSERT_TRUE(again);
  EXPECT_LT((*again - *turned).Magnitude(), 0.5f);  // settled: the turned muzzle aims at the same point
  EXPECT_GT((*still - *turned).Magnitude(), 5.0f);
}

// Touches over the HUD buttons (shown or hidden: the gun ignores both) and off the screen never fire.
TEST_F(AutoPlayerTest, FiresOnlyOnTheOpenScreen) {
  Load();
  Frames(1);
  auto centre = [](const Ref<RectTransform>& button) {
    const Rect r = RectTransformUtility::ScreenRect(button.Get());
    return Vector2(r.x + r.width / 2, r.y + r.height / 2);
  };
  auto corner = [](const Ref<RectTransform>& button) {
    const Rect r = RectTransformUtility::ScreenRect(button.Get());
    return Vector2(r.x - 2, r.y - 2);  // just outside, within a finger's width
  };
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  EXPECT_TRUE(AutoPlayer::Fires(*manager, {w / 2, h / 2}));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, centre(manager->_weaponMenuButton)));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, centre(manager->_settingButton)));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, corner(manager->_settingButton)));
  // The test replay button is hidden at start, and a hidden control takes no touch.
  EXPECT_TRUE(AutoPlayer::Fires(*manager, centre(manager->_replayButton)));
  manager->_replayButton->gameObject()->SetActive(true);
  EXPECT_FALSE(AutoPlayer::Fires(*manager, centre(manager->_replayButton)));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, {w / 2, h + 10}));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, {-1, h / 2}));
  EXPECT_FALSE(AutoPlayer::Fires(*manager, {w / 2, 2}));
}

}  // namespace

// The skill profiles slow the bot down as their figures say: on the same level and seed the exact
// bot wins first, the expert next and the novice last, and every one of them still wins level 1.
TEST_F(AutoPlayerTest, SkillsWinLevelOneSlowerTheLessSkilled) {
  std::vector<double> seconds;
  for (const char* skill : {"", "expert", "novice"}) {
    SCOPED_TRACE(skill);
    TearDown();
    SetUp();
    Load();
    Frames(1);
    AutoPlayer* bot = StartBot();
    if (*skill) {
      const AutoPlayer::Skill* profile = AutoPlayer::FindSkill(skill);
      ASSERT_TRUE(profile);
      bot->SetSkill(*profile, 1);
    }
    PlayFor(60.0);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].won);
    seconds.push_back(finished[0].seconds);
    finished.clear();
  }
  EXPECT_LT(seconds[0], seconds[1]);
  EXPECT_LT(seconds[1], seconds[2]);
  EXPECT_EQ(AutoPlayer::FindSkill("pro"), nullptr);
}
