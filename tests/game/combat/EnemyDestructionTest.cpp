#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "EnemySupport.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

namespace enemy_test {
namespace {

using P = BalloonBodyPart;

constexpr double kFrame = 1.0 / 60.0;

// Records the game time at which each balloon of an enemy popped, frame by frame.
class PopClock {
 public:
  explicit PopClock(Enemy* e) {
    for (const auto& entry : e->_balloonPart.AllBodyParts) _balloons[entry.part] = entry.balloon;
  }
  void Sample() {
    for (auto& [part, balloon] : _balloons)
      if (balloon && balloon->isExploded && !times.count(part)) times[part] = Time::time();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Sample();
      Engine::RunFrames(1);
    }
    Sample();
  }
  std::map<P, double> times;

 private:
  std::map<P, Ref<Balloon>> _balloons;
};

struct Heard {
  int id;
  P part;
};
std::vector<Heard> heardExplode;
std::vector<int> heardHit;
void OnExplode(int id, P part) { heardExplode.push_back({id, part}); }
void OnHit(int id, bool) { heardHit.push_back(id); }

TEST_F(EnemyTest, PopHidesTheBalloonStopsItsCollisionsAndForgetsIt) {
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  Balloon* hand = BalloonAt(e, P::HandR);
  Shoot(hand);
  EXPECT_TRUE(hand->isExploded);
  for (auto& r : hand->_meshRenderers) EXPECT_FALSE(r->enabled());
  EXPECT_FALSE(hand->GetComponent<SphereCollider>()->enabled());
  EXPECT_TRUE(hand->gameObject()->activeSelf()) << "the object stays in the figure";
  EXPECT_EQ(e->_balloonBodys.size(), 14u);
  EXPECT_EQ(e->_balloonPart.Count(), 15u) << "the map never shrinks";
  ASSERT_FALSE(BalloonEffectManager::instance->balloonFxes().empty()) << "a pop effect shows";

  // A second event for the same balloon, and one that belongs to nobody, change nothing.
  const auto before = Tracked(e);
  EventManager::Instance()->onOneBalloonExplode(hand->gameObject()->GetInstanceID(), P::HandR);
  EventManager::Instance()->onOneBalloonExplode(-5, P::Body);
  EXPECT_EQ(Tracked(e), before);
  Seconds(1);
  EXPECT_FALSE(e->isDestroyRequested());
  EXPECT_EQ(kills, 0);
}

TEST_F(EnemyTest, EventsForAnotherEnemysBalloonLeaveThisOneAlone) {
  Enemy* a = Spawn("Enemies/Enemy_Classic", {-3, 0, -12});
  Enemy* b = Spawn("Enemies/Enemy_Classic", {3, 0, -12});
  Shoot(BalloonAt(a, P::Body));
  EXPECT_EQ(b->_balloonBodys.size(), 15u);
  EXPECT_FALSE(BalloonAt(b, P::TopArmL)->isExploded);
}

TEST_F(EnemyTest, BodyPopChainsEveryOtherBalloonButTheHead005sApartThenDetaches) {
  LogCapture log;
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  PopClock clock(e);
  Frames(2);
  const double t0 = Time::time();
  Shoot(BalloonAt(e, P::Body));
  clock.Run(60);

  // The routine waits after every non-head entry, the body's own one included.
  const std::vector<P> chain = {P::TopArmL, P::MidArmL, P::HandL, P::TopArmR, P::MidArmR, P::HandR, P::Hip,
                                P::TopLegL, P::MidLegL, P::FootL, P::TopLegR, P::MidLegR, P::FootR};
  double previous = t0;
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(BalloonBodyPartName(chain[i]));
    ASSERT_TRUE(clock.times.count(chain[i]));
    const double gap = clock.times[chain[i]] - previous;
    EXPECT_GE(gap, 0.05 - 1e-6);
    EXPECT_LE(gap, 0.05 + kFrame + 1e-6);
    previous = clock.times[chain[i]];
  }
  EXPECT_FALSE(BalloonAt(e, P::Head)->isExploded);
  EXPECT_TRUE(e->headDetach);
  EXPECT_TRUE(e->isDetached);
  EXPECT_TRUE(e->_pause);
  EXPECT_TRUE(e->_bodySpine->isKinematic);
  EXPECT_TRUE(e->_head->isKinematic);
  EXPECT_TRUE(e->_spine02->isKinematic);
  EXPECT_FALSE(e->_bodySpine->useGravity);
  EXPECT_FALSE(e->_bodySpine->GetComponent<ConfigurableJoint>()->connectedBody);
  EXPECT_FALSE(e->_animator->enabled());
  EXPECT_FALSE(e->helperCollider->enabled());
  EXPECT_TRUE(log.ContainsPrefix("Detach anim "));
  const auto dead = e->_faceMeshRenderer->material()->GetTexture("_BaseMap");
  const auto& deadFaces = e->_data->DeadFacesList;
  EXPECT_TRUE(dead == deadFaces[0] || dead == deadFaces[1]);
  EXPECT_FALSE(log.ContainsPrefix("destroy part UNdone"));

  // The head balloon shot during the flight ends it half a second later, with one kill.
  Shoot(BalloonAt(e, P::Head));
  GameObject* root = e->EnemyRoot();
  Ref<GameObject> alive(root);
  Seconds(0.45f);
  EXPECT_TRUE(alive);
  Seconds(0.1f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(kills, 1);
}

TEST_F(EnemyTest, LegPopPopsBothLegsAndNothingElse) {
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  PopClock clock(e);
  Frames(2);
  const double t0 = Time::time();
  Shoot(BalloonAt(e, P::MidLegR));
  clock.Run(40);
  // MidLegR went first (the shot); the routine then walks the leg parts in map order.
  const std::vector<P> chain = {P::TopLegL, P::MidLegL, P::FootL, P::TopLegR, P::FootR};
  const std::vector<double> expected = {0.0, 0.05, 0.10, 0.15, 0.25};
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(BalloonBodyPartName(chain[i]));
    ASSERT_TRUE(clock.times.count(chain[i]));
    EXPECT_NEAR(clock.times[chain[i]] - t0, expected[i], kFrame + 1e-6);
  }
  for (P stays : {P::Head, P::Body, P::TopArmL, P::MidArmL, P::HandL, P::TopArmR, P::MidArmR, P::HandR, P::Hip})
    EXPECT_FALSE(BalloonAt(e, stays)->isExploded) << BalloonBodyPartName(stays);
  EXPECT_EQ(e->_balloonBodys.size(), 9u);
  EXPECT_FALSE(e->headDetach);
}

TEST_F(EnemyTest, LegPopDuringTheBodyChainPopsNoBalloonTwice) {
  LogCapture log;
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  Frames(2);
  Shoot(BalloonAt(e, P::Body));
  Seconds(0.12f);
  Shoot(BalloonAt(e, P::FootL));
  Seconds(1.5f);
  EXPECT_TRUE(e->isDetached);
  EXPECT_EQ(Tracked(e), std::vector<P>{P::Head});
  // One pop effect per balloon at most: fourteen pops, never more effects than pops at once.
  EXPECT_LE(BalloonEffectManager::instance->balloonFxes().size(), 14u);
  EXPECT_FALSE(log.ContainsPrefix("destroy part UNdone"));
  EXPECT_FALSE(e->isDestroyRequested());
}

TEST_F(EnemyTest, AnyPopOrderEndsWithOneKillHalfASecondAfterTheLastPop) {
  const std::vector<std::vector<P>> orders = {
      {P::Head, P::Body},                                                      // head first: no detach
      {P::Head, P::HandL, P::FootR},                                           // then the legs, then the rest
      {P::HandR, P::HandL, P::TopArmL, P::Hip, P::Head, P::TopLegL, P::Body},  // mixed
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order.size()));
    kills = 0;
    Enemy* e = Spawn("Enemies/Enemy_Classic");
    Ref<GameObject> root(e->EnemyRoot());
    Frames(2);
    for (P part : order) {
      Balloon* b = BalloonAt(e, part);
      if (!b->isExploded) Shoot(b);
      Seconds(0.1f);
    }
    // Pop whatever the chains left, in map order, as a player would.
    for (int guard = 0; guard < 20 && root && !e->_balloonBodys.empty(); ++guard) {
      Shoot(e->_balloonBodys.front().Get());
      Seconds(0.1f);
    }
    ASSERT_TRUE(root);
    EXPECT_TRUE(e->_balloonBodys.empty());
    EXPECT_FALSE(e->isDetached && order.front() == P::Head) << "the head went first: nothing to float on";
    Seconds(0.3f);
    EXPECT_TRUE(root);
    Seconds(0.2f);
    EXPECT_FALSE(root);
    EXPECT_EQ(kills, 1);
  }
}

TEST_F(EnemyTest, TallEnemyKeepsItsHelperColliderOnAHeadPopAndLosesItInTheLegChain) {
  const struct {
    const char* path;
    bool keptAfterHead;
  } cases[] = {{"Enemies/Enemy_Tall", true}, {"Enemies/Enemy_Classic", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Enemy* e = Spawn(c.path);
    Shoot(BalloonAt(e, P::Head));
    EXPECT_EQ(e->helperCollider->enabled(), c.keptAfterHead);
    Shoot(BalloonAt(e, P::FootL));
    EXPECT_FALSE(e->helperCollider->enabled());
  }
  Enemy* tall = Spawn("Enemies/Enemy_Tall");
  Shoot(BalloonAt(tall, P::Body));
  EXPECT_FALSE(tall->helperCollider->enabled());
}

// A figure left with its head balloon floats away in every pattern: the figure and the head balloon it
// hangs from rise together (the popped body balloon is hidden and moving it alone shows nothing).
TEST_F(EnemyTest, EveryFlightPatternCarriesTheFigureAwayOnItsHeadBalloon) {
  for (int pattern = 0; pattern < Enemy::kFlightPatterns; ++pattern) {
    SCOPED_TRACE(pattern);
    LogCapture log;
    Enemy* e = Spawn("Enemies/Enemy_Classic", {-4.0f + 4.0f * static_cast<float>(pattern), 0, -12});
    Frames(2);
    Balloon* headBalloon = BalloonAt(e, P::Head);
    const Vector3 spineAt = e->_bodySpine->position();
    const Vector3 balloonAt = headBalloon->transform()->position();
    const float string = Vector3::Distance(balloonAt, e->_head->position());
    e->DetachAnim(pattern);
    EXPECT_TRUE(log.Contains("Detach anim " + std::to_string(pattern)));
    Seconds(4.2f);
    const Vector3 spine = e->_bodySpine->position();
    EXPECT_GT(spine.y - spineAt.y, 4.0f) << "the figure rose";
    EXPECT_GT(headBalloon->transform()->position().y - balloonAt.y, 4.0f) << "its head balloon with it";
    EXPECT_NEAR(Vector3::Distance(headBalloon->transform()->position(), e->_head->position()), string, 0.5f)
        << "still on its string";
    EXPECT_GT(e->_head->position().y, spine.y) << "the head and the upper spine ride along";
    if (pattern == 0) {
      EXPECT_TRUE(log.ContainsPrefix("HEAD detach "));
      EXPECT_GE(spine.y, Enemy::kFlyHeightMin - 1e-3f);
      EXPECT_LE(spine.y, Enemy::kFlyHeightMax + 1e-3f);
      EXPECT_NEAR(spine.x, spineAt.x, 1e-3f);
      EXPECT_NEAR(spine.z, spineAt.z, 1e-3f);
    }
  }
}

TEST_F(EnemyTest, ZigzagFlightVisitsEachWaypointIn03sSteps) {
  Enemy* e = Spawn("Enemies/Enemy_Classic", {2, 0, -12});
  Frames(2);
  const Vector3 spineAt = e->_bodySpine->position();
  e->DetachAnim(1);
  const Vector3 pathAt = zigzag->transform()->position();
  EXPECT_NEAR(pathAt.x, spineAt.x, 1e-4f);
  EXPECT_EQ(pathAt.y, 0.0f);
  EXPECT_NEAR(pathAt.z, spineAt.z, 1e-4f);
  const std::vector<Vector3> points = zigzag->Paths;
  ASSERT_EQ(points.size(), 7u);
  // Each waypoint is reached 0.3 s after the one before, just as the move to the next begins.
  const double t0 = Time::time();
  std::vector<float> closest(points.size(), 1e9f);
  std::vector<double> when(points.size(), 0);
  for (int frame = 0; frame < static_cast<int>(points.size()) * 18 + 6; ++frame) {
    Frames(1);
    for (size_t i = 0; i < points.size(); ++i) {
      const float d = Vector3::Distance(e->_bodySpine->position(), points[i]);
      if (d < closest[i]) {
        closest[i] = d;
        when[i] = Time::time() - t0;
      }
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(closest[i], 0.4f);
    EXPECT_NEAR(when[i], 0.3 * static_cast<double>(i + 1), kFrame + 1e-6);
  }
  EXPECT_LT(closest.back(), 1e-3f) << "the flight ends on the last waypoint";
  // The head and the upper spine ride along with the body.
  EXPECT_GT(e->_head->position().y, points.back().y);
}

TEST_F(EnemyTest, CurveFlightEndsOnTheLastWaypointAfterFourSeconds) {
  Enemy* e = Spawn("Enemies/Enemy_Classic", {-2, 0, -12});
  Frames(2);
  e->DetachAnim(2);
  const std::vector<Vector3> points = curve->Paths;
  ASSERT_EQ(points.size(), 6u);
  Seconds(3.5f);
  EXPECT_GT(Vector3::Distance(e->_bodySpine->position(), points.back()), 0.01f);
  Seconds(0.55f);
  EXPECT_LT(Vector3::Distance(e->_bodySpine->position(), points.back()), 0.01f);
  Seconds(2);
  EXPECT_LT(Vector3::Distance(e->_bodySpine->position(), points.back()), 0.01f) << "it stays there";
}

TEST_F(EnemyTest, FloorContactsRemoveTheEnemyOrPopTheHeadBalloon) {
  heardExplode.clear();
  heardHit.clear();
  EventManager::Instance()->balloonExplode.Add(&OnExplode);
  EventManager::Instance()->BalloonOnHit.Add(&OnHit);

  // A head balloon landing on the floor pops as if shot.
  Enemy* e = Spawn("Enemies/Enemy_Classic", {-4, 0, -12});
  Frames(1);
  Balloon* head = BalloonAt(e, P::Head);
  GameObject* floor = GameObject::Create("Floor");
  floor->SetTag("Bottom");
  floor->transform()->SetPosition(head->transform()->position() + Vector3{0, 0.35f, 0});
  floor->AddComponent<BoxCollider>()->size = {3, 0.2f, 3};
  Seconds(0.2f);
  EXPECT_TRUE(head->isExploded);
  ASSERT_EQ(heardHit.size(), 1u);
  EXPECT_EQ(heardHit[0], head->gameObject()->GetInstanceID());
  ASSERT_EQ(heardExplode.size(), 1u);
  EXPECT_EQ(heardExplode[0].part, P::Head);
  EXPECT_EQ(e->_balloonBodys.size(), 14u);
  Object::Destroy(floor);

  // A balloon entering a "Bottom" trigger takes its enemy at once.
  Enemy* f = Spawn("Enemies/Enemy_Classic", {4, 0, -12});
  Frames(1);
  Ref<GameObject> root(f->EnemyRoot());
  GameObject* zone = GameObject::Create("KillZone");
  zone->SetTag("Bottom");
  zone->transform()->SetPosition(BalloonAt(f, P::HandR)->transform()->position());
  auto* trigger = zone->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {0.5f, 0.5f, 0.5f};
  Frames(2);
  EXPECT_FALSE(root);

  // The enemy's own object in a "Bottom" trigger goes half a second later.
  Enemy* g = Spawn("Enemies/Enemy_Classic", {12, 0, -12});
  Frames(1);
  Ref<GameObject> groot(g->EnemyRoot());
  g->gameObject()->AddComponent<SphereCollider>()->radius = 0.2f;
  GameObject* sweeper = GameObject::Create("Sweeper");
  sweeper->SetTag("Bottom");
  sweeper->transform()->SetPosition(g->transform()->position());
  auto* sweep = sweeper->AddComponent<SphereCollider>();
  sweep->isTrigger = true;
  sweeper->AddComponent<Rigidbody>()->isKinematic = true;
  Frames(2);
  EXPECT_TRUE(groot);
  Seconds(0.5f);
  EXPECT_FALSE(groot);
}

TEST_F(EnemyTest, BadRigsAreReportedAndTheRestStillWorks) {
  LogCapture log;
  // Two tracked balloons on one body part: the first keeps it.
  auto t = Resources::Load<Template>("Enemies/Enemy_Classic");
  GameObject* root = Instantiate(*t);
  Enemy* e = root->GetComponentInChildren<Enemy>();
  Balloon* hip = nullptr;
  for (Balloon* b : e->GetComponentsInChildren<Balloon>())
    if (b->BodyPart == P::Hip) hip = b;
  ASSERT_TRUE(hip);
  hip->BodyPart = P::HandL;
  e->Init();
  EXPECT_TRUE(log.ContainsPrefix("Balloon 'Balloon_Hip' is tied to body part HandL"));
  EXPECT_EQ(e->_balloonPart.Count(), 14u);
  EXPECT_EQ(e->_balloonPart.Get(P::HandL)->name(), "Balloon_HandL");

  // A balloon with no enemy, and a sequence asked to pop a balloon it no longer tracks.
  hip->Init(nullptr);
  EXPECT_TRUE(log.Contains("No enemy init"));
  Balloon* hand = BalloonAt(e, P::HandR);
  e->_balloonBodys.erase(std::find(e->_balloonBodys.begin(), e->_balloonBodys.end(), Ref<Balloon>(hand)));
  e->DestroyOtherPart(P::HandR);
  EXPECT_TRUE(log.Contains("destroy part UNdone HandR"));
  EXPECT_FALSE(hand->isExploded);
}

// The map refuses a second balloon on a part; the enemy must not track it either, or its pop is taken
// for the pop of the part's own balloon, which then stays tracked and the enemy never dies.
TEST_F(EnemyTest, ARefusedSecondBalloonOnAPartIsLeftOutAndTheEnemyStillDies) {
  LogCapture log;
  GameObject* pos = GameObject::Create("EnemyPos");
  pos->transform()->SetPosition({0, 0, -12});
  GameObject* spawned = Instantiate(*Resources::Load<Template>("Enemies/Enemy_Classic"), pos->transform());
  Enemy* e = spawned->GetComponentInChildren<Enemy>();
  Balloon* hip = nullptr;
  for (Balloon* b : e->GetComponentsInChildren<Balloon>())
    if (b->BodyPart == P::Hip) hip = b;
  ASSERT_TRUE(hip);
  hip->BodyPart = P::HandL;  // after the hand's own balloon in hierarchy order: refused
  e->Init();
  ASSERT_TRUE(log.ContainsPrefix("Balloon 'Balloon_Hip' is tied to body part HandL"));
  EXPECT_EQ(e->_balloonBodys.size(), 14u);
  EXPECT_EQ(std::count(e->_balloonBodys.begin(), e->_balloonBodys.end(), Ref<Balloon>(hip)), 0);

  // Shot, the refused balloon pops (it is still a balloon) and the enemy keeps the hand's one.
  Balloon* hand = BalloonAt(e, P::HandL);
  Frames(2);
  Shoot(hip);
  EXPECT_TRUE(hip->isExploded);
  EXPECT_EQ(e->_balloonBodys.size(), 14u);
  EXPECT_FALSE(hand->isExploded);
  EXPECT_NE(std::find(e->_balloonBodys.begin(), e->_balloonBodys.end(), Ref<Balloon>(hand)), e->_balloonBodys.end());

  // Every tracked balloon popped: the enemy goes, once.
  Ref<GameObject> root(e->EnemyRoot());
  for (int guard = 0; guard < 20 && root && !e->_balloonBodys.empty(); ++guard) {
    Shoot(e->_balloonBodys.front().Get());
    Seconds(0.1f);
  }
  EXPECT_TRUE(e->_balloonBodys.empty());
  Seconds(0.6f);
  EXPECT_FALSE(root);
  EXPECT_EQ(kills, 1);
}

}  // namespace
}  // namespace enemy_test
