/*
 * Exercises the pop of a small balloon when it is set off by a fired bullet, a hand-made contact,
 * a heart's cascade or a direct call. Balloons get a frame to start, are then touched or shot, and
 * their state is compared with what was posted on the event bus. The two listeners share one list
 * of names, which shows the order of the posts, while pop frames are kept apart for timing. Tests
 * that reuse the fixture for several cases, or pop something during preparation, clear these
 * records first.
 */
#include "game/combat/MiniBalloon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BulletFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/BalloonFX.h"
#include "game/core/EventDispatcher.h"

using namespace engine;

namespace {

// The combat part of the main scene, with every small-balloon pop and boss-destruction post recorded
// by frame. Small balloons are built here as a boss template has them: a collider, a coloured
// skinned mesh and the component.
class MiniBalloonTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::MiniBalloonExplode, this, &MiniBalloonTest::OnPop);
    bus->RegisterListener(EventID::DestroyBoss, this, &MiniBalloonTest::OnDestroyBoss);
  }
  void OnPop(const EventParam&) {
    pops.push_back(Time::frameCount());
    order.push_back("pop");
  }
  void OnDestroyBoss(const EventParam&) { order.push_back("destroy"); }

  static constexpr Vector3 kCentre{0, 0.1f, 0};  // the collider's centre, off the object's origin

  // Builds a balloon at a world position: the parent is set first and SetPosition follows, so a
  // nested balloon still lands at the given point. The component is added last, when the collider
  // and the coloured mesh it works with are already on the object.
  MiniBalloon* Make(const std::string& name, Vector3 at, Transform* parent = nullptr,
                    Color color = Color(0.2f, 0.6f, 0.9f, 1)) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(at);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = 0.3f;
    sphere->center = kCentre;
    auto* mesh = go->AddComponent<SkinnedMeshRenderer>();
    mesh->shape = MeshShape::Sphere;
    mesh->SetSharedMaterial(Coloured(color));
    return go->AddComponent<MiniBalloon>();
  }
  // Makes a new material on each call, so no two balloons share a colour by accident.
  static std::shared_ptr<Material> Coloured(Color color) {
    auto material = std::make_shared<Material>();
    material->SetColor(color);
    return material;
  }
  // A touch from `by`, as the physics step hands it to the balloon.
  static void Touch(MiniBalloon* balloon, GameObject* by) {
    Collision contact;
    contact.collider = by->GetComponent<Collider>();
    contact.gameObject = by;
    balloon->OnCollisionEnter(contact);
  }
  // Stands in for a bullet by its tag and is kept at y -5, well below the balloons, so that Touch
  // supplies the contact.
  GameObject* BulletLike() { return MakeBox("Bullet", "Bullet", {0, -5, 0}, {0.1f, 0.1f, 0.1f}); }
  // A full pop sets the flag and switches off the component, the collider and the mesh. It follows
  // both references without a check, so it suits only balloons that have a collider and a mesh.
  static bool Popped(const MiniBalloon* b) {
    return b->isExploded && !b->enabled() && !b->_sphereColl->enabled() && !b->skinnedMeshRenderer->enabled();
  }

  std::vector<int64_t> pops;
  std::vector<std::string> order;
};

TEST_F(MiniBalloonTest, ABulletInABossLevelPopsItAtTheColliderCentreAndRetires) {
  Manager::is_boss_mode = true;
  const Color colour(0.9f, 0.3f, 0.1f, 1);
  MiniBalloon* balloon = Make("Small", {0, 0, 4}, nullptr, colour);
  Frames(1);
  EXPECT_EQ(balloon->effColor, colour);
  ASSERT_TRUE(balloon->_sphereColl);
  ASSERT_TRUE(balloon->skinnedMeshRenderer);
  const size_t effectsBefore = effects->balloonFxes().size();
  // The aim point has the same x and y as the collider's centre at (0, 0.1, 4) and lies beyond it
  // in z.
  Bullet* bullet = Shoot({0, 0.1f, 100});
  ASSERT_TRUE(bullet);
  // The bullet needs time to fly, so the hit may come on any of the next 60 frames.
  ASSERT_TRUE(Engine::RunUntil([&] { return balloon->isExploded; }, 60));
  EXPECT_TRUE(Popped(balloon));
  EXPECT_TRUE(bullet->CanUse());
  EXPECT_EQ(pops.size(), 1u);
  EXPECT_EQ(order, std::vector<std::string>{"pop"});
  // One burst in the balloon's colour at its collider's centre, without confetti.
  BalloonFX* fx = nullptr;
  // A burst that can't be used again yet is one that is playing, which picks this pop's burst out
  // of the pool.
  for (auto& ref : effects->balloonFxes())
    if (ref && !ref->CanUse()) fx = ref.Get();
  ASSERT_TRUE(fx);
  EXPECT_GE(effects->balloonFxes().size(), effectsBefore);
  // The expected point is (0, 0.1, 4); a burst placed at the object's origin would be 0.1 too low
  // and fail.
  EXPECT_EQ(fx->transform()->position(), Vector3(0, 0, 4) + kCentre);
  Frames(1);
  EXPECT_EQ(fx->Hit->startColor, colour);
  EXPECT_FALSE(fx->PhaoHoa->isPlaying());
}

TEST_F(MiniBalloonTest, OnlyABulletPopsItAndOnlyOnce) {
  MiniBalloon* balloon = Make("Small", {0, 0, 4});
  Frames(1);
  for (const char* tag : {"Untagged", "EnemyPart", "Bottom"}) {
    Touch(balloon, MakeBox("Other", tag, {0, -5, 0}, {1, 1, 1}));
    EXPECT_FALSE(balloon->isExploded) << tag;
  }
  EXPECT_TRUE(pops.empty());
  GameObject* bullet = BulletLike();
  Touch(balloon, bullet);
  EXPECT_TRUE(Popped(balloon));
  // Touched again, or popped again by a heart or the closing cascade: no second pop.
  Touch(balloon, bullet);
  // This goes past the contact handler, so the rule of one pop has to hold for direct calls as
  // well.
  balloon->ExplodeAnim();
  // The extra frames give a delayed second pop the chance to show up before the count.
  Frames(3);
  EXPECT_EQ(pops.size(), 1u);
}

TEST_F(MiniBalloonTest, AHeartPopsTheDirectChildrenOfItsGroupsFirstChildOneAfterAnother) {
  // Group/Cluster holds A, a ribbon without a balloon, B (with a balloon of its own under it) and C,
  // popped already. Group/Other is a second cluster the heart leaves alone.
  GameObject* group = GameObject::Create("Group");
  // Cluster has to be created before Other, because the heart takes its group's first child.
  Transform* cluster = GameObject::Create("Cluster", group->transform())->transform();
  Transform* other = GameObject::Create("Other", group->transform())->transform();
  MiniBalloon* a = Make("A", {1, 0, 4}, cluster);
  GameObject::Create("Ribbon", cluster);
  MiniBalloon* b = Make("B", {2, 0, 4}, cluster);
  // A grandchild of the cluster, there to show that the cascade doesn't descend below direct
  // children.
  MiniBalloon* underB = Make("UnderB", {2, 1, 4}, b->transform());
  MiniBalloon* c = Make("C", {3, 0, 4}, cluster);
  MiniBalloon* elsewhere = Make("Elsewhere", {4, 0, 4}, other);
  MiniBalloon* heart = Make("Heart", {0, 0, 4});
  heart->heartBalloon = true;
  heart->partParent = group->transform();
  c->ExplodeAnim();
  Frames(1);
  // C's own pop was recorded during preparation and would otherwise be counted with the cascade.
  pops.clear();
  order.clear();

  const int64_t touched = Time::frameCount();
  Touch(heart, BulletLike());
  // The heart and A at once, B a frame (0.01 s) later; C was gone already.
  EXPECT_TRUE(Popped(heart));
  EXPECT_TRUE(Popped(a));
  EXPECT_FALSE(b->isExploded);
  Frames(5);
  EXPECT_TRUE(Popped(b));
  // The three are the heart, A and B. The ribbon has nothing to pop, and C doesn't post again.
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_EQ(pops[0], touched);
  EXPECT_EQ(pops[1], touched);
  // At 60 frames a second a frame lasts about 0.017 s, longer than the 0.01 s wait, so B's turn
  // comes on the very next frame.
  EXPECT_EQ(pops[2], touched + 1);
  EXPECT_FALSE(underB->isExploded);
  EXPECT_FALSE(elsewhere->isExploded);
  EXPECT_EQ(order, std::vector<std::string>(3, "pop"));  // a heart is no main heart
}

TEST_F(MiniBalloonTest, AHeartWithoutAGroupPopsAlone) {
  struct Case {
    const char* what;
    bool childless;  // partParent set, but with no child
  };
  for (const Case& c : {Case{"no partParent", false}, Case{"an empty partParent", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run in the same scene, so the first one's pop must not count towards the second.
    pops.clear();
    MiniBalloon* neighbour = Make("Neighbour", {1, 0, 4});
    MiniBalloon* heart = Make("Heart", {0, 0, 4});
    heart->heartBalloon = true;
    // The group exists but has no first child to take balloons from, unlike the other case, where
    // partParent stays unset.
    if (c.childless) heart->partParent = GameObject::Create("EmptyGroup")->transform();
    Frames(1);
    Touch(heart, BulletLike());
    Frames(3);
    EXPECT_TRUE(Popped(heart));
    EXPECT_FALSE(neighbour->isExploded);
    EXPECT_EQ(pops.size(), 1u);
  }
}

TEST_F(MiniBalloonTest, OnlyTheMainHeartAnnouncesTheBossDestructionAfterItsPop) {
  struct Case {
    bool heart;
    bool mainHeart;
    std::vector<std::string> posts;
  };
  // The third row sets only the main flag, which shows that the destruction post doesn't depend on
  // heartBalloon.
  for (const Case& c :
       {Case{false, false, {"pop"}}, Case{true, false, {"pop"}}, Case{false, true, {"pop", "destroy"}}}) {
    SCOPED_TRACE(testing::Message() << "heart " << c.heart << " main " << c.mainHeart);
    order.clear();
    MiniBalloon* balloon = Make("Small", {0, 0, 4});
    balloon->heartBalloon = c.heart;
    balloon->mainHeartBalloon = c.mainHeart;
    Frames(1);
    GameObject* bullet = BulletLike();
    Touch(balloon, bullet);
    // The second touch must add neither another pop nor another destruction; comparing the whole
    // list catches both.
    Touch(balloon, bullet);
    Frames(2);
    EXPECT_EQ(order, c.posts);
  }
}

TEST_F(MiniBalloonTest, ThePopColourIsTheMeshsBaseColourOrTransparentBlack) {
  const Color skinned(0.1f, 0.9f, 0.2f, 1);
  const Color plain(0.8f, 0.8f, 0.1f, 1);
  struct Case {
    const char* what;
    bool withSkinned;
    bool withMeshRenderer;
    bool baseColour;  // the material has "_BaseColor"
    Color expected;
  };
  for (const Case& c : {Case{"skinned mesh", true, false, true, skinned},
                        Case{"skinned mesh before a plain one", true, true, true, skinned},
                        Case{"a plain mesh where no skinned mesh is", false, true, true, plain},
                        Case{"no mesh", false, false, true, Color(0, 0, 0, 0)},
                        Case{"no _BaseColor", true, false, false, Color(0, 0, 0, 0)}}) {
    SCOPED_TRACE(c.what);
    GameObject* go = GameObject::Create("Small");
    go->AddComponent<SphereCollider>()->radius = 0.3f;
    if (c.withSkinned) {
      auto* mesh = go->AddComponent<SkinnedMeshRenderer>();
      // A material that never had SetColor called on it serves as the one without a base colour.
      mesh->SetSharedMaterial(c.baseColour ? Coloured(skinned) : std::make_shared<Material>());
    }
    if (c.withMeshRenderer) {
      // The plain mesh sits on a child object, so the balloon has to look below itself to find it.
      GameObject* look = GameObject::Create("Look", go->transform());
      look->AddComponent<MeshFilter>()->shape = MeshShape::Sphere;
      look->AddComponent<MeshRenderer>()->SetSharedMaterial(Coloured(plain));
    }
    auto* balloon = go->AddComponent<MiniBalloon>();
    Frames(1);
    EXPECT_EQ(balloon->effColor, c.expected);
    // Popping works with or without a mesh.
    balloon->ExplodeAnim();
    EXPECT_TRUE(balloon->isExploded);
    EXPECT_FALSE(balloon->_sphereColl->enabled());
    // In the case without a mesh this reference is null, which is why the state is checked piece
    // by piece here and not through Popped.
    if (Renderer* r = balloon->skinnedMeshRenderer.Get()) {
      EXPECT_FALSE(r->enabled());
    }
  }
}

}  // namespace
