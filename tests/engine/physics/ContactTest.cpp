/*
 * Tests which contacts call hooks, on which objects, and with what data. ContactLog components
 * collect the collisions and triggers their object receives, and the tests count the entries after
 * stepping. A pair counts once for as long as it stays in touch, so the exact counts also catch
 * repeated hooks. One test swaps the log for Wrecker, which destroys and deactivates objects while
 * contacts are being delivered.
 */
#include "PhysicsSupport.h"

namespace physics_test {
namespace {

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, CollisionEnterOncePerNewPairOnBothSidesWithThePoint) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The body's collider sits on a child object: its hooks run on the child and on the body's object.
  GameObject* body = GameObject::Create("Body");
  body->transform()->SetPosition({2, 3, 0});
  GameObject* shell = Ball("Shell", {}, 0.5f);
  // With false the shell keeps its local position of zero, so it lands on the body's position, and
  // contact is expected at x = 2.
  shell->transform()->SetParent(body->transform(), false);
  auto* bodyLog = body->AddComponent<ContactLog>();
  auto* shellLog = shell->AddComponent<ContactLog>();
  Rigidbody* rb = Body(body);

  Seconds(2);  // lands and rests: still one pair
  // The size checks are ASSERTs because the lines below index the first entry, which an empty log
  // does not have.
  ASSERT_EQ(floorLog->collisions.size(), 1u);
  ASSERT_EQ(bodyLog->collisions.size(), 1u);
  ASSERT_EQ(shellLog->collisions.size(), 1u);
  EXPECT_EQ(floorLog->collisions[0].other, shell->GetComponent<SphereCollider>());
  // The floor is told about the child that carries the collider, not the parent that carries the
  // Rigidbody.
  EXPECT_EQ(floorLog->collisions[0].otherObject, shell);
  EXPECT_EQ(bodyLog->collisions[0].other, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(shellLog->collisions[0].otherObject, floor);
  const Vector3 point = bodyLog->collisions[0].point;
  EXPECT_NEAR(point.x, 2.0f, 0.05f);
  EXPECT_NEAR(point.y, 0.0f, 0.1f);  // within the first step's overlap
  EXPECT_TRUE(floorLog->triggers.empty());

  // Thrown up and landing again is a new pair.
  rb->SetVelocity({0, 6, 0});
  Seconds(3);
  EXPECT_EQ(floorLog->collisions.size(), 2u);
  EXPECT_EQ(bodyLog->collisions.size(), 2u);
}

TEST_F(ContactTest, TriggersReportOverlapsAndPushNothing) {
  // A static trigger and a falling body; a body's own trigger and a static box.
  GameObject* zone = Box("Zone", {0, 2, 0}, {4, 1, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  Body(ball);
  // The second pair stands 10 away in x, so neither falling ball can touch the other's target and
  // each log holds one pair.
  GameObject* sensor = Ball("Sensor", {10, 5, 0}, 0.5f);
  sensor->GetComponent<SphereCollider>()->isTrigger = true;
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  Body(sensor);
  GameObject* post = Box("Post", {10, 1, 0}, {1, 2, 1});
  auto* postLog = post->AddComponent<ContactLog>();

  Seconds(1.5f);
  EXPECT_LT(ball->transform()->position().y, 0.0f) << "a trigger does not hold the ball";
  EXPECT_LT(sensor->transform()->position().y, 0.0f) << "a trigger body falls through solids";
  ASSERT_EQ(zoneLog->triggers.size(), 1u);
  EXPECT_EQ(zoneLog->triggers[0], ball->GetComponent<SphereCollider>());
  ASSERT_EQ(ballLog->triggers.size(), 1u);
  EXPECT_EQ(ballLog->triggers[0], zone->GetComponent<BoxCollider>());
  ASSERT_EQ(postLog->triggers.size(), 1u);
  EXPECT_EQ(sensorLog->triggers.size(), 1u);
  EXPECT_TRUE(zoneLog->collisions.empty());
  EXPECT_TRUE(ballLog->collisions.empty());
  EXPECT_TRUE(postLog->collisions.empty());
}

TEST_F(ContactTest, WhichPairsMeet) {
  struct Case {
    const char* name;
    bool kinematic;   // the moving ball's body
    bool trigger;     // the ball's collider
    bool staticBody;  // the target has no body (else a kinematic body)
    bool expectHook;
  };
  // The expected hooks need a dynamic body or a trigger in the pair; two solids that are each
  // static or kinematic report nothing.
  const Case cases[] = {
      {"kinematic solid vs static solid", true, false, true, false},
      {"kinematic trigger vs static solid", true, true, true, true},
      {"kinematic solid vs kinematic solid", true, false, false, false},
      {"dynamic solid vs kinematic solid", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* target = Box("Target", {0, 0, 0}, {1, 1, 1});
    if (!c.staticBody) Body(target)->isKinematic = true;
    auto* targetLog = target->AddComponent<ContactLog>();
    GameObject* mover = Ball("Mover", {-3, 0, 0}, 0.4f);
    mover->GetComponent<SphereCollider>()->isTrigger = c.trigger;
    Rigidbody* rb = FloatingBody(mover);
    rb->isKinematic = c.kinematic;
    for (int i = 0; i < 60; ++i) {
      // 60 moves of 0.05 carry the ball from x = -3 to 0. It touches the target's face at x =
      // -0.9, after about 42 frames, so an empty log means no hook rather than no overlap.
      if (c.kinematic)
        mover->transform()->Translate({0.05f, 0, 0});
      else if (i == 0)
        rb->SetVelocity({3, 0, 0});
      Frames(1);
    }
    // Either kind of hook counts, since the trigger case fills triggers and the solid ones
    // collisions.
    EXPECT_EQ(targetLog->collisions.size() + targetLog->triggers.size() > 0, c.expectHook);
    Object::Destroy(target);
    Object::Destroy(mover);
    // A frame runs after the destroys so the next case does not meet this one's objects, which sit
    // at the same places.
    Frames(1);
  }
}

// Destroys or deactivates something from inside its hook.
class Wrecker : public Behaviour {
 public:
  GameObject* destroyTarget = nullptr;
  GameObject* deactivateTarget = nullptr;
  int hits = 0;
  void OnCollisionEnter(const Collision&) override {
    ++hits;
    if (destroyTarget) Object::Destroy(destroyTarget);
    if (deactivateTarget) deactivateTarget->SetActive(false);
  }
};

TEST_F(ContactTest, DestroyingOrDeactivatingDuringAContactHookIsSafe) {
  Floor()->AddComponent<ContactLog>();
  // Three balls land in the same step; the first hook to run destroys one and deactivates another.
  GameObject* balls[3];
  Wrecker* wreckers[3];
  for (int i = 0; i < 3; ++i) {
    balls[i] = Ball("Ball", {static_cast<float>(i) * 2.0f, 2, 0}, 0.5f);
    wreckers[i] = balls[i]->AddComponent<Wrecker>();
    Body(balls[i]);
  }
  // Targets are set once all three balls exist. Ball 0 destroys ball 1 and deactivates ball 2, and
  // so on round, so whichever hook runs first hits both others.
  for (int i = 0; i < 3; ++i) {
    wreckers[i]->destroyTarget = balls[(i + 1) % 3];
    wreckers[i]->deactivateTarget = balls[(i + 2) % 3];
  }
  // A Ref tests false once its object is destroyed, whereas the raw pointers in balls would
  // dangle.
  Ref<GameObject> refs[3] = {balls[0], balls[1], balls[2]};
  Seconds(2);
  int alive = 0, hits = 0;
  for (auto& r : refs) {
    if (!r) continue;
    ++alive;
    hits += r->GetComponent<Wrecker>()->hits;
  }
  // The checks are lower bounds because the order of the hooks, and how many still run after the
  // first, is left open.
  EXPECT_GE(3 - alive, 1) << "a destroyed ball is gone";
  EXPECT_GE(hits, 1);
  Seconds(0.5f);  // and the world goes on stepping without them
  for (auto& r : refs) {
    // A deactivated ball is still alive but out of the simulation, so its height says nothing
    // about stepping.
    if (!r || !r->activeSelf()) continue;
    EXPECT_NEAR(r->transform()->position().y, 0.5f, 0.05f);
  }
}

TEST_F(ContactTest, DisabledBehavioursAndObjectsGetNoHooks) {
  GameObject* floor = Floor();
  auto* log = floor->AddComponent<ContactLog>();
  log->SetEnabled(false);
  // The enabled log on the same floor proves that the contact took place, so the empty one is due
  // to being disabled.
  auto* active = floor->AddComponent<ContactLog>();
  Body(Ball("Ball", {0, 1, 0}, 0.5f));
  Seconds(1);
  EXPECT_TRUE(log->collisions.empty());
  EXPECT_EQ(active->collisions.size(), 1u);
}

}  // namespace
}  // namespace physics_test
