/*
 * Builds small physics scenes for tests and steps them through game time. A test places colliders,
 * gives a body to those that should move, runs some seconds, then reads transforms and velocities.
 * Contacts can be read back from a ContactLog added to an object.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace physics_test {

using namespace engine;

// Records every contact hook it receives.
class ContactLog : public Behaviour {
 public:
  // The pointers are kept as received and not owned, so read them only while the other object is
  // alive.
  struct Hit {
    Collider* other;
    GameObject* otherObject;
    Vector3 point;
  };
  std::vector<Hit> collisions;
  std::vector<Collider*> triggers;
  void OnCollisionEnter(const Collision& c) override { collisions.push_back({c.collider, c.gameObject, c.point}); }
  void OnTriggerEnter(Collider* other) override { triggers.push_back(other); }
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  static PhysicsWorld& World() {
    PhysicsWorld* w = PhysicsWorld::Current();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // Game time in seconds, in fixed steps of 0.02 s (three frames make five steps).
  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

  // Position is the centre and size the full edge lengths, before any transform scale. Without a
  // later call to Body the shape stays static.
  static GameObject* Box(const std::string& name, Vector3 position, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  static GameObject* Ball(const std::string& name, Vector3 position, float radius) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<SphereCollider>()->radius = radius;
    return go;
  }
  static Rigidbody* Body(GameObject* go, float mass = 1.0f) {
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  // With gravity and angular drag off, the motion comes from what the test applies; linear drag
  // keeps its default.
  static Rigidbody* FloatingBody(GameObject* go) {
    Rigidbody* rb = Body(go);
    rb->useGravity = false;
    rb->angularDrag = 0;
    return rb;
  }
  // A wide static floor whose top face is at y = 0.
  static GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
};

}  // namespace physics_test
