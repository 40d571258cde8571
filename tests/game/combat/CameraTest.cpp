/*
 * Checks how the camera rig from the level-map template picks a target and turns toward it. Each
 * test hands the rig a spine body, steps frames, and measures the angle left between the rig's
 * forward axis and that spine. Ordinary levels take the spine from the enemy given to
 * setNearestEnemy, while boss levels take it from spine_boss. Angles are measured from the world
 * origin, which works because the rig stands there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/CameraManager.h"
#include "game/combat/Enemy.h"
#include "game/gameflow/Manager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Degrees between the rig's forward axis and the direction to a point from the origin.
float AngleTo(const Transform* rig, Vector3 point) {
  const float c = Vector3::Dot(rig->forward(), point.Normalized());
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN,
  // so it is clamped first.
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * kRad2Deg;
}

class CameraTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto t = Resources::Load<Template>("Scene/LevelMap");
    ASSERT_TRUE(t);
    GameObject* root = Instantiate(*t);
    rig = root->GetComponentInChildren<CameraManager>();
    ASSERT_TRUE(rig);
  }
  // A figure whose spine hangs `height` above the figure's object, standing at `at`.
  Enemy* Figure(Vector3 at, float height) {
    GameObject* go = GameObject::Create("Figure");
    go->transform()->SetPosition(at);
    GameObject* spine = GameObject::Create("Spine", go->transform());
    spine->transform()->SetLocalPosition({0, height, 0});
    auto* body = spine->AddComponent<Rigidbody>();
    // Kinematic, so physics leaves the spine where it was placed and a position read before
    // stepping frames still holds afterwards.
    body->isKinematic = true;
    body->useGravity = false;
    auto* enemy = go->AddComponent<Enemy>();
    enemy->_bodySpine = body;
    return enemy;
  }
  CameraManager* rig = nullptr;
};

TEST_F(CameraTest, TheRigStandsAtTheOriginWithTheMainCameraLookingDownMinusZ) {
  Frames(1);
  Camera* cam = Camera::Main();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->transform()->parent(), rig->transform());
  EXPECT_EQ(rig->name(), "CameraManager");
  EXPECT_EQ(rig->transform()->position(), Vector3(0, 0, 0));
  EXPECT_LT(AngleTo(cam->transform(), {0, 0, -1}), 0.01f);
}

TEST_F(CameraTest, TurnsSmoothlyTowardTheChosenEnemyAndStaysWhenItIsGone) {
  Enemy* e = Figure({6, 0, -8}, 1.0f);
  const Vector3 spine = e->_bodySpine->transform()->position();
  rig->setNearestEnemy(e);
  EXPECT_EQ(rig->previous_trans.Get(), e->transform());
  EXPECT_FLOAT_EQ(rig->lastY, 0.0f);
  const float start = AngleTo(rig->transform(), spine);
  Frames(1);
  const float after = AngleTo(rig->transform(), spine);
  EXPECT_LT(after, start);
  EXPECT_GT(after, 1.0f);  // smoothed, not at once
  Frames(120);
  EXPECT_LT(AngleTo(rig->transform(), spine), 0.5f);
  // Up stays up: the rig turns, it does not roll.
  EXPECT_NEAR(rig->transform()->right().y, 0.0f, 1e-3f);

  Object::Destroy(e->gameObject());
  Frames(1);
  ASSERT_FALSE(rig->_nearestEnemy);
  const Quaternion last = rig->transform()->rotation();
  Frames(5);
  // Exact equality: with the enemy destroyed the rotation must not change at all, not even drift
  // on toward the old target.
  EXPECT_EQ(rig->transform()->rotation(), last);
}

TEST_F(CameraTest, ASpineRaisedTwentyOrMoreIsFollowedAtOnce) {
  // The figure stands at y 0, so its spine is at (-3, 20, -10), exactly on the limit, which shows
  // that 20 itself counts.
  Enemy* e = Figure({-3, 0, -10}, 20.0f);
  rig->setNearestEnemy(e);
  Frames(1);
  EXPECT_LT(AngleTo(rig->transform(), e->_bodySpine->transform()->position()), 0.01f);
}

TEST_F(CameraTest, ABossLevelWaitsForTheBossSpineThenTurnsTowardIt) {
  Manager::is_boss_mode = true;
  rig->setNearestEnemy(Figure({5, 0, -5}, 1.0f));  // not looked at on a boss level
  const Quaternion start = rig->transform()->rotation();
  Frames(10);
  EXPECT_EQ(rig->transform()->rotation(), start);

  GameObject* spine = GameObject::Create("Spine");
  spine->transform()->SetPosition({-4, 6, -14});
  rig->spine_boss = spine->AddComponent<Rigidbody>();
  // Without this the body would fall under gravity and leave the fixed point the last check
  // measures against.
  rig->spine_boss->isKinematic = true;
  Frames(1);
  EXPECT_NE(rig->transform()->rotation(), start);
  Frames(150);
  EXPECT_LT(AngleTo(rig->transform(), {-4, 6, -14}), 0.5f);
}

}  // namespace
