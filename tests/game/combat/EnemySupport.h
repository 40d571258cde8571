#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/Box_Player.h"
#include "game/combat/Enemy.h"
#include "game/combat/PathData.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "support/EngineFixture.h"

namespace enemy_test {

using namespace engine;

inline const char* const kTemplates[] = {"Enemies/Enemy_Classic", "Enemies/Enemy_ClassicLight", "Enemies/Enemy_Tall",
                                         "Enemies/Enemy_Phase2"};

// A scene with what enemies meet in the main scene: the gameplay bus, the pop effects, the player's
// box (from its scene template) and a game controller holding the two flight paths and what a loss
// touches (the fail label, the scene's light, the kill count of a level map that stays switched off).
// The controller stays inactive, so it builds no level of its own; it is reached through
// Manager::Instance as the enemies and the box reach it.
class EnemyTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject::Create("EventManager")->AddComponent<EventManager>();
    GameObject::Create("BalloonEffectManager")->AddComponent<BalloonEffectManager>();
    auto box = Resources::Load<Template>("Scene/PlayerBox");
    ASSERT_TRUE(box);
    boxPlayer = Instantiate(*box, {0, -1, 0}, Quaternion::Identity());
    zigzag = Instantiate(*Resources::Load<Template>("Paths/Zigzag"))->GetComponent<PathData>();
    curve = Instantiate(*Resources::Load<Template>("Paths/Curve"))->GetComponent<PathData>();
    GameObject* drumlin = GameObject::Create("Drumlin", nullptr, false);
    manager = drumlin->AddComponent<Manager>();
    manager->Zigzag = zigzag;
    manager->Curve = curve;
    manager->_failLabel = GameObject::Create("FailLabel", drumlin->transform())->transform();
    manager->direct_light = GameObject::Create("Directional Light")->AddComponent<Light>();
    manager->_mapManager = GameObject::Create("LevelMapManager", nullptr, false)->AddComponent<LevelMapManager>();
    Manager::Instance = manager;
    EventManager::Instance()->EnemyIsKilled.Add(this, &EnemyTest::CountKill);
  }

  // As the level spawns one: under a position object, at the spawn offset, then Init.
  static Enemy* Spawn(const std::string& path, Vector3 at = {0, 0, -12}) {
    GameObject* pos = GameObject::Create("EnemyPos");
    pos->transform()->SetPosition(at);
    pos->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    auto t = Resources::Load<Template>(path);
    EXPECT_TRUE(t) << path;
    GameObject* root = Instantiate(*t, pos->transform());
    root->transform()->SetLocalPosition({0, -0.65f, 0});
    Enemy* enemy = root->GetComponentInChildren<Enemy>();
    EXPECT_TRUE(enemy) << path;
    enemy->Init();
    return enemy;
  }

  static Balloon* BalloonAt(Enemy* e, BalloonBodyPart part) { return e->_balloonPart.Get(part); }

  // What a bullet does to a balloon: the pop, then the bus event with the balloon's object id.
  static void Shoot(Balloon* b) {
    ASSERT_TRUE(b);
    b->ExplodeAnim();
    EventManager::Instance()->onOneBalloonExplode(b->gameObject()->GetInstanceID(), b->BodyPart);
  }

  static std::vector<BalloonBodyPart> Tracked(const Enemy* e) {
    std::vector<BalloonBodyPart> out;
    for (const auto& b : e->_balloonBodys) out.push_back(b->BodyPart);
    return out;
  }

  static void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60.0f))); }

  void CountKill() { ++kills; }
  int kills = 0;

  GameObject* boxPlayer = nullptr;
  PathData* zigzag = nullptr;
  PathData* curve = nullptr;
  Manager* manager = nullptr;
};

}  // namespace enemy_test
