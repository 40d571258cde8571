// Bullets against a real enemy figure from its template.
#include <algorithm>

#include "EnemySupport.h"
#include "game/combat/BulletManager.h"

namespace enemy_test {
namespace {

class BulletOnEnemyTest : public EnemyTest {};

TEST_F(BulletOnEnemyTest, TwoBulletsOnOneBalloonWithinATenthOfASecondPopItOnceAndTheEnemyReactsOnce) {
  Enemy* enemy = Spawn("Enemies/Enemy_Classic");
  auto* bullets = GameObject::Create("BulletManager")->AddComponent<BulletManager>();
  Frames(2);
  Balloon* hand = BalloonAt(enemy, BalloonBodyPart::HandL);
  ASSERT_TRUE(hand);
  const size_t tracked = Tracked(enemy).size();

  // Two muzzles side by side; both shots run parallel into the balloon and touch it in one step.
  const Vector3 target = hand->transform()->position();
  const Vector3 dir = target.Normalized();
  const Vector3 side = Vector3::Cross(Vector3::Up(), dir).Normalized() * 0.1f;
  Transform* left = GameObject::Create("MuzzleL")->transform();
  Transform* right = GameObject::Create("MuzzleR")->transform();
  left->SetPosition(side * -1.0f);
  right->SetPosition(side);
  bullets->Shoot(dir * 100.0f, left, true, false, GunName::SMG1);
  bullets->Shoot(dir * 100.0f, right, true, false, GunName::SMG1);
  Seconds(0.8f);

  for (auto& b : bullets->bullets()) EXPECT_TRUE(b->CanUse()) << "both bullets hit";
  EXPECT_TRUE(hand->isExploded);
  // One balloon gone from the enemy, which lives on; one burst shown.
  const auto now = Tracked(enemy);
  EXPECT_EQ(now.size(), tracked - 1);
  EXPECT_EQ(std::count(now.begin(), now.end(), BalloonBodyPart::HandL), 0);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(BalloonEffectManager::instance->balloonFxes().size(), 1u);
}

}  // namespace
}  // namespace enemy_test
