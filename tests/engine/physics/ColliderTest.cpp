/*
 * Checks that a collider's world bounds and its simulated shape follow both its own fields and the
 * transforms above it. The first test reads bounds() without running a frame. The other two drop
 * bodies and read where they come to rest, so a stale shape shows up as a wrong height. Those
 * heights are the top of the supporting surface, y = 0 for the floor, plus the body's half height.
 */
#include "PhysicsSupport.h"

namespace physics_test {
namespace {

class ColliderTest : public PhysicsTest {};

TEST_F(ColliderTest, BoundsFollowShapePlacementScaleAndRotation) {
  struct Case {
    const char* name;
    Collider* collider;
    Vector3 center, extents;
  };
  GameObject* box = GameObject::Create("Box");
  box->transform()->SetPosition({1, 2, 3});
  box->transform()->SetEulerAngles({0, 90, 0});
  auto* bc = box->AddComponent<BoxCollider>();
  bc->size = {4, 2, 1};
  bc->center = {1, 0, 0};  // local x turns to world -z

  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetLocalScale({1, 3, 2});
  auto* sc = ball->AddComponent<SphereCollider>();
  sc->radius = 0.5f;

  GameObject* pill = GameObject::Create("Pill");
  pill->transform()->SetEulerAngles({0, 90, 0});
  pill->transform()->SetLocalScale({2, 1, 1});
  auto* cc = pill->AddComponent<CapsuleCollider>();
  cc->direction = CapsuleDirection::X;
  cc->radius = 0.25f;
  cc->height = 1.0f;  // 2 long once scaled, along world z

  // Worked by hand: the quarter turn sends the box's offset (1, 0, 0) to (0, 0, -1), so its centre
  // is (1, 2, 2), and it swaps the x and z halves of 4 x 2 x 1, giving 0.5, 1, 2. The sphere
  // reaches 0.5 * 3 = 1.5 on each axis. The capsule's half length is 1 * 2 / 2 = 1.
  const Case cases[] = {
      {"rotated box with an offset centre", bc, {1, 2, 2}, {0.5f, 1, 2}},
      {"sphere takes the largest scale", sc, {0, 0, 0}, {1.5f, 1.5f, 1.5f}},
      {"capsule along its scaled axis", cc, {0, 0, 0}, {0.25f, 0.25f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bounds b = c.collider->bounds();
    EXPECT_NEAR(b.center.x, c.center.x, 1e-4f);
    EXPECT_NEAR(b.center.y, c.center.y, 1e-4f);
    EXPECT_NEAR(b.center.z, c.center.z, 1e-4f);
    EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f);
    EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f);
    EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f);
  }
}

TEST_F(ColliderTest, ShapeAndTriggerChangesTakeEffectBeforeTheNextStep) {
  Floor();
  GameObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
  Body(ball);
  Seconds(0.5f);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  auto* sc = ball->GetComponent<SphereCollider>();
  // The grown ball now overlaps the floor by 0.5, so it has to be pushed out to reach its new
  // resting height.
  sc->radius = 1.0f;
  Seconds(1);
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.03f) << "the bigger ball is pushed up to rest";
  sc->isTrigger = true;
  Seconds(0.5f);
  EXPECT_LT(ball->transform()->position().y, 0.0f) << "as a trigger it falls through";

  // A static collider moved by its transform moves in the simulation, and what slept on it wakes.
  GameObject* shelf = Box("Shelf", {10, 1, 0}, {2, 0.2f, 2});
  GameObject* crate = Box("Crate", {10, 3, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Body(crate);
  Seconds(4);
  // The shelf's top is at 1 + 0.1, and the crate's half height adds 0.25.
  EXPECT_NEAR(crate->transform()->position().y, 1.35f, 0.03f);
  // The crate must be asleep before the shelf moves, or its fall would not show that the move woke
  // it.
  EXPECT_TRUE(rb->isSleeping());
  shelf->transform()->SetPosition({20, 1, 0});
  Seconds(1);
  EXPECT_NEAR(crate->transform()->position().y, 0.25f, 0.03f);
}

// Static colliders are re-read only when something up their hierarchy changed (or their own fields):
// a move, turn or scale of any ancestor, and a shape change with no move, must all reach the simulation.
TEST_F(ColliderTest, StaticCollidersFollowEveryChangeUpTheirHierarchy) {
  GameObject* base = GameObject::Create("Base");
  GameObject* holder = GameObject::Create("Holder", base->transform());
  GameObject* shelf = Box("Shelf", {}, {2, 0.2f, 2});
  shelf->transform()->SetParent(holder->transform(), false);
  GameObject* crate = Box("Crate", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Body(crate);
  auto* box = shelf->GetComponent<BoxCollider>();

  struct Case {
    const char* name;
    void (*change)(GameObject* base, GameObject* holder, BoxCollider* box);
    Vector3 crateAt;  // where the crate comes to rest, dropped from 1.5 above it
  };
  // Order matters, as each case starts from the hierarchy the earlier ones left. The height is the
  // shelf's centre, plus its scaled half height, plus 0.25 for the crate: 1 + 0.5 + 0.25 = 1.75
  // with the parent scaled by 5, then 1 + 1 + 0.25 = 2.25 once the shape is 0.4 high. The half
  // turn about z takes x from 3 to -3.
  const Case cases[] = {
      {"at rest where it was made", [](GameObject*, GameObject*, BoxCollider*) {}, {0, 0.35f, 0}},
      {"the grandparent moves up",
       [](GameObject* b, GameObject*, BoxCollider*) {
         b->transform()->SetPosition({0, 1, 0});
       },
       {0, 1.35f, 0}},
      {"the parent moves aside",
       [](GameObject*, GameObject* h, BoxCollider*) {
         h->transform()->SetLocalPosition({3, 0, 0});
       },
       {3, 1.35f, 0}},
      {"the parent scales up",
       [](GameObject*, GameObject* h, BoxCollider*) {
         h->transform()->SetLocalScale({1, 5, 1});
       },
       {3, 1.75f, 0}},
      {"only the shape grows",
       [](GameObject*, GameObject*, BoxCollider* c) {
         c->size = {2, 0.4f, 2};
       },
       {3, 2.25f, 0}},
      {"the grandparent turns upside down",
       [](GameObject* b, GameObject*, BoxCollider*) {
         b->transform()->SetEulerAngles({0, 0, 180});
       },
       {-3, 2.25f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(base, holder, box);
    // The crate goes back above the expected spot with its turn and speeds cleared, so nothing of
    // the previous drop carries over.
    crate->transform()->SetPosition(c.crateAt + Vector3{0, 1.5f, 0});
    crate->transform()->SetRotation(Quaternion::Identity());
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    // Falling 1.5 takes about 0.55 s, and the rest of the time lets the crate settle.
    Seconds(1.5f);
    const Vector3 p = crate->transform()->position();
    EXPECT_NEAR(p.x, c.crateAt.x, 0.05f);
    EXPECT_NEAR(p.y, c.crateAt.y, 0.05f);
  }
}

}  // namespace
}  // namespace physics_test
