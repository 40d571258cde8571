// Cost of one physics step in a busy level: jointed figures hanging in the air and a stream of fast
// bullets with continuous collision detection flying at them. Reported per step (the engine runs 50
// steps a second); counters: live bodies, active joints, collision hooks per step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

int gHits = 0;

class HitCounter : public Behaviour {
 public:
  void OnCollisionEnter(const Collision&) override { ++gHits; }
};

// A figure of `parts` bodies: a spine held up by a kinematic balloon anchor, then a chain of limbs with
// locked positions and limited swing, like an enemy rig.
void MakeFigure(Vector3 at, int parts) {
  GameObject* root = GameObject::Create("Enemy");
  root->transform()->SetPosition(at);
  GameObject* anchor = GameObject::Create("Balloon", root->transform());
  anchor->transform()->SetLocalPosition({0, 2, 0});
  anchor->AddComponent<SphereCollider>()->radius = 0.4f;
  anchor->AddComponent<Rigidbody>()->isKinematic = true;
  Rigidbody* previous = anchor->GetComponent<Rigidbody>();
  for (int i = 0; i < parts; ++i) {
    GameObject* part = GameObject::Create("EnemyPart", root->transform());
    part->transform()->SetLocalPosition({(i % 2 == 0 ? 0.3f : -0.3f), 1.5f - 0.6f * static_cast<float>(i), 0});
    auto* capsule = part->AddComponent<CapsuleCollider>();
    capsule->radius = 0.15f;
    capsule->height = 0.5f;
    part->AddComponent<HitCounter>();
    auto* rb = part->AddComponent<Rigidbody>();
    rb->mass = 0.5f;
    rb->drag = 0.5f;
    auto* joint = part->AddComponent<ConfigurableJoint>();
    joint->connectedBody = previous;
    joint->anchor = {0, 0.3f, 0};
    joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
    joint->angularXMotion = joint->angularZMotion = ConfigurableJointMotion::Limited;
    joint->lowAngularXLimit.limit = -40;
    joint->highAngularXLimit.limit = 40;
    joint->angularZLimit.limit = 40;
    joint->angularYMotion = ConfigurableJointMotion::Locked;
    previous = rb;
  }
}

constexpr int kLifeSteps = 125;

struct Bullet {
  GameObject* go;
  Rigidbody* body;
  int age;
};

// From the gun toward the row of figures, spread so that some hit and some miss; `age` steps into its
// flight.
void Fire(Bullet& b, int index, int age) {
  const Vector3 gun{0, 1, 0};
  const float spread = static_cast<float>(index % 31) - 15.0f;
  const Vector3 target{spread, 0.5f + static_cast<float>(index % 7) * 0.5f, 20};
  const Vector3 velocity = (target - gun).Normalized() * 40.0f;
  b.go->transform()->SetPosition(gun + velocity * (0.02f * static_cast<float>(age)));
  b.body->SetVelocity(velocity);
  b.age = age;
}

void PhysicsStep(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  const int bullets = static_cast<int>(state.range(1));
  Engine::Init({});
  SceneManager::CreateScene("Bench");
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 10});
  floor->AddComponent<BoxCollider>()->size = {80, 1, 80};

  constexpr int kPartsPerFigure = 10;
  for (int f = 0; f < bodies / kPartsPerFigure; ++f)
    MakeFigure({-13.5f + 3.0f * static_cast<float>(f), 4, 20}, kPartsPerFigure);

  std::vector<Bullet> live;
  for (int i = 0; i < bullets; ++i) {
    GameObject* go = GameObject::Create("Bullet");
    go->AddComponent<SphereCollider>()->radius = 0.05f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 0.05f;
    rb->useGravity = false;
    rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
    live.push_back({go, rb, 0});
  }
  // Bullets left the gun at different moments, so that the stream is even.
  for (int i = 0; i < bullets; ++i) Fire(live[static_cast<size_t>(i)], i, i % kLifeSteps);
  PhysicsWorld& world = *PhysicsWorld::Current();
  for (int i = 0; i < 20; ++i) world.FixedStep(0.02f);  // joints settle

  gHits = 0;
  int64_t steps = 0;
  int shot = 0;
  for (auto _ : state) {
    // A bullet lives 2.5 s, then is fired again: 300 in flight is about 2.4 shots per step.
    for (Bullet& b : live)
      if (++b.age >= kLifeSteps) Fire(b, shot++, 0);
    world.FixedStep(0.02f);
    ++steps;
  }
  state.counters["bodies"] = world.bodyCount();
  state.counters["joints"] = world.activeJointCount();
  state.counters["hits_per_step"] = static_cast<double>(gHits) / static_cast<double>(std::max<int64_t>(steps, 1));
  state.SetLabel("ns per step");
  Engine::Shutdown();
}

BENCHMARK(PhysicsStep)->Args({100, 300})->Args({100, 0})->Args({0, 300})->Unit(benchmark::kNanosecond);

}  // namespace
