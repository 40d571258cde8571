#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/core/EventManager.h"
#include "game/gameflow/Manager.h"
#include "support/EngineFixture.h"

namespace combat_test {

// Every balloonExplode raised, in order.
struct ExplodeRecorder {
  std::vector<std::pair<int, BalloonBodyPart>> events;
  void OnExplode(int id, BalloonBodyPart part) { events.emplace_back(id, part); }
};

// Collision-enter contacts of the object it sits on, by the other object's name.
class ContactLog : public engine::Behaviour {
 public:
  std::vector<std::string> others;
  void OnCollisionEnter(const engine::Collision& c) override { others.push_back(c.gameObject->name()); }
};

// The main scene's combat part (Scene/Combat: the bullet and pop-effect managers) with the gameplay
// bus, and a muzzle at the origin looking along +z, as the gun rig has it.
class CombatTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    events = engine::GameObject::Create("EventManager")->AddComponent<EventManager>();
    auto combat = engine::Resources::Load<engine::Template>("Scene/Combat");
    ASSERT_TRUE(combat);
    engine::GameObject* root = engine::Instantiate(*combat);
    bullets = root->transform()->Find("BulletManager")->gameObject()->GetComponent<BulletManager>();
    effects = root->transform()->Find("BalloonEffectManager")->gameObject()->GetComponent<BalloonEffectManager>();
    ASSERT_TRUE(bullets);
    ASSERT_TRUE(effects);
    muzzle = engine::GameObject::Create("Muzzle")->transform();
    events->balloonExplode.Add(&explodes, &ExplodeRecorder::OnExplode);
    Frames(1);  // the managers start and load their templates
  }

  // A shot from the muzzle toward `target`, as the game controller fires it; answers the bullet that
  // took off (the one flying now that was not before).
  Bullet* Shoot(engine::Vector3 target) {
    const std::vector<Bullet*> before = Flying();
    bullets->Shoot(target, muzzle, true, false, GunName::PISTON1);
    for (Bullet* b : Flying())
      if (std::find(before.begin(), before.end(), b) == before.end()) return b;
    return nullptr;
  }
  std::vector<Bullet*> Flying() const {
    std::vector<Bullet*> out;
    for (auto& b : bullets->bullets())
      if (!b->CanUse()) out.push_back(b.Get());
    return out;
  }

  // A balloon of an enemy part: tagged "EnemyPart", a floating body with a small sphere, one coloured
  // mesh. Kinematic when it must stay put under hits.
  Balloon* MakeBalloon(engine::Vector3 at, float radius = 0.15f, bool kinematic = false,
                       engine::Color color = engine::Color(0.9f, 0.2f, 0.3f, 1)) {
    engine::GameObject* go = engine::GameObject::Create("Balloon");
    go->SetTag("EnemyPart");
    go->transform()->SetPosition(at);
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->mass = 0.05f;
    body->isKinematic = kinematic;
    go->AddComponent<engine::SphereCollider>()->radius = radius;
    engine::GameObject* look = engine::GameObject::Create("BalloonMesh", go->transform());
    look->AddComponent<engine::MeshFilter>()->shape = engine::MeshShape::Sphere;
    auto* renderer = look->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>();
    material->SetColor(color);
    renderer->SetSharedMaterial(material);
    auto* balloon = go->AddComponent<Balloon>();
    balloon->_meshRenderers.emplace_back(renderer);
    balloon->BodyPart = BalloonBodyPart::Body;
    return balloon;
  }
  // A static box.
  engine::GameObject* MakeBox(const char* name, const char* tag, engine::Vector3 at, engine::Vector3 size) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }

  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

  EventManager* events = nullptr;
  BulletManager* bullets = nullptr;
  BalloonEffectManager* effects = nullptr;
  engine::Transform* muzzle = nullptr;
  ExplodeRecorder explodes;
};

}  // namespace combat_test
