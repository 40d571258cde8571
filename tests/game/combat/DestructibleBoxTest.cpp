// The crate at a spawn point: the first bullet breaks it (broken pieces shown, intact box hidden and
// no longer solid, "BoxBreak" once), and nothing else does.
#include "game/combat/DestructibleBox.h"

#include <algorithm>
#include <string>

#include "BulletFixture.h"
#include "engine/audio/AudioDevice.h"
#include "game/audio/AudioManager.h"
#include "game/playerdata/UserData.h"

using namespace engine;

namespace combat_test {
namespace {

const std::string kBreakClip = "Sounds/BoxBreak";

class DestructibleBoxTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();  // a clean store: sound on
    AudioDevice::SetCurrent(&device);
    auto audioTemplate = Resources::Load<Template>("Prefabs/AudioManager");
    ASSERT_TRUE(audioTemplate);
    ASSERT_TRUE(Instantiate(*audioTemplate)->GetComponent<AudioManager>());
  }

  // The game's box template, placed as the level map places it: straight ahead of the muzzle.
  DestructibleBox* PlaceBox(Vector3 at = {0, 0, 6}) {
    auto t = Resources::Load<Template>("Prefabs/DestructiveBox");
    EXPECT_TRUE(t);
    root = Instantiate(*t, at, Quaternion::Identity(), nullptr);
    DestructibleBox* box = root->transform()->Find("Box")->gameObject()->GetComponent<DestructibleBox>();
    EXPECT_TRUE(box);
    return box;
  }
  GameObject* Intact() const { return root->transform()->Find("Box")->gameObject(); }
  GameObject* Broken() const { return root->transform()->Find("CrashVersion")->gameObject(); }
  int Breaks() const { return device.PlayCount(kBreakClip); }
  // The largest distance between two pieces of the broken version.
  float PieceSpread() const {
    Transform* pieces = Broken()->transform();
    float widest = 0.0f;
    for (int i = 0; i < pieces->childCount(); ++i)
      for (int j = i + 1; j < pieces->childCount(); ++j)
        widest = std::max(widest, (pieces->GetChild(i)->position() - pieces->GetChild(j)->position()).Magnitude());
    return widest;
  }

  NullAudioDevice device;
  GameObject* root = nullptr;
};

TEST_F(DestructibleBoxTest, TheTemplateStartsIntactWithItsPartsAuthored) {
  DestructibleBox* box = PlaceBox();
  EXPECT_EQ(box->_collider.Get(), Intact()->GetComponent<Collider>());
  EXPECT_EQ(box->_rigidbody.Get(), Intact()->GetComponent<Rigidbody>());
  EXPECT_EQ(box->_boxParentTransform.Get(), Intact()->transform());
  EXPECT_EQ(box->crashVersion.Get(), Broken());
  Frames(30);
  EXPECT_TRUE(Intact()->activeSelf());
  EXPECT_FALSE(Broken()->activeSelf());
  EXPECT_FALSE(box->isBroken());
  // The broken version is loose pieces, each a falling body of its own.
  ASSERT_GE(Broken()->transform()->childCount(), 3);
  for (int i = 0; i < Broken()->transform()->childCount(); ++i) {
    GameObject* piece = Broken()->transform()->GetChild(i)->gameObject();
    SCOPED_TRACE(piece->name());
    ASSERT_TRUE(piece->GetComponent<Rigidbody>());
    EXPECT_FALSE(piece->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(piece->GetComponent<Rigidbody>()->useGravity);
    EXPECT_TRUE(piece->GetComponent<Collider>());
  }
  EXPECT_EQ(Breaks(), 0);
}

TEST_F(DestructibleBoxTest, TheFirstBulletBreaksTheBoxOnceAndLaterBulletsPassWhereItStood) {
  DestructibleBox* box = PlaceBox();
  Bullet* first = Shoot({0, 0, 100});
  ASSERT_TRUE(first);
  ASSERT_TRUE(Engine::RunUntil([&] { return first->CanUse(); }, 60)) << "the bullet hit the box";
  EXPECT_TRUE(box->isBroken());
  EXPECT_TRUE(Broken()->activeSelf());
  EXPECT_FALSE(Intact()->activeSelf());
  EXPECT_FALSE(box->_collider->enabled());
  EXPECT_EQ(Breaks(), 1);
  // The pieces fall away from where the box stood, and apart from each other as they go.
  const float startY = Broken()->transform()->GetChild(0)->position().y;
  const float startSpread = PieceSpread();
  Seconds(1.0f);
  EXPECT_LT(Broken()->transform()->GetChild(0)->position().y, startY - 2.0f);
  EXPECT_GT(PieceSpread(), startSpread + 0.5f);

  // Nothing is left in the way: the next bullet flies on past the box's place.
  Bullet* second = Shoot({0, 0, 100});
  ASSERT_TRUE(second);
  ASSERT_TRUE(Engine::RunUntil([&] { return second->transform()->position().z > 8.0f; }, 60));
  EXPECT_FALSE(second->CanUse());
  Seconds(0.5f);
  EXPECT_EQ(Breaks(), 1);
  EXPECT_FALSE(Intact()->activeSelf());
  EXPECT_TRUE(Broken()->activeSelf());
}

TEST_F(DestructibleBoxTest, TwoBulletsInTheSameStepBreakItOnce) {
  PlaceBox();
  Transform* left = GameObject::Create("MuzzleL")->transform();
  Transform* right = GameObject::Create("MuzzleR")->transform();
  left->SetPosition({-0.3f, 0, 0});
  right->SetPosition({0.3f, 0, 0});
  bullets->Shoot({-0.3f, 0, 100}, left, true, false, GunName::SMG1);
  bullets->Shoot({0.3f, 0, 100}, right, true, false, GunName::SMG1);
  Seconds(0.5f);
  EXPECT_TRUE(Flying().empty()) << "both bullets hit";
  EXPECT_FALSE(Intact()->activeSelf());
  EXPECT_EQ(Breaks(), 1);
}

TEST_F(DestructibleBoxTest, OnlyBulletsBreakIt) {
  DestructibleBox* box = PlaceBox({0, 0, 6});
  struct Case {
    const char* name;
    Vector3 from;
  };
  // A falling stone and a thrown part whose name only ends in "Bullet" touch the box.
  for (const Case& c : {Case{"Stone", {0, 2, 6}}, Case{"ArmBullet", {-2, 0, 6}}}) {
    SCOPED_TRACE(c.name);
    GameObject* thing = GameObject::Create(c.name);
    thing->transform()->SetPosition(c.from);
    auto* body = thing->AddComponent<Rigidbody>();
    body->mass = 1.0f;
    thing->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    auto* contacts = Intact()->AddComponent<ContactLog>();
    if (c.from.x != 0) {
      body->useGravity = false;
      body->SetVelocity({6, 0, 0});
    }
    ASSERT_TRUE(Engine::RunUntil([&] { return !contacts->others.empty(); }, 90)) << "it touched the box";
    Frames(5);
    EXPECT_FALSE(box->isBroken());
    EXPECT_TRUE(Intact()->activeSelf());
    EXPECT_FALSE(Broken()->activeSelf());
    EXPECT_TRUE(box->_collider->enabled());
    Object::Destroy(contacts);
    Object::Destroy(thing);
    Frames(1);
  }
  EXPECT_EQ(Breaks(), 0);
}

TEST_F(DestructibleBoxTest, WithTheSoundOffTheBoxBreaksSilently) {
  UserData::SetSoundSetting(false);
  PlaceBox();
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_TRUE(Engine::RunUntil([&] { return b->CanUse(); }, 60));
  EXPECT_FALSE(Intact()->activeSelf());
  EXPECT_TRUE(Broken()->activeSelf());
  EXPECT_EQ(Breaks(), 0);
}

}  // namespace
}  // namespace combat_test
