#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/math/Math.h"

namespace engine {

namespace physics_detail {
class WorldImpl;
}

// The engine's physics scene, one per engine run (Engine::Init creates it, Engine::Shutdown destroys it).
// Every fixed step it pushes moved kinematic bodies and static colliders to the simulation, steps it by
// the fixed delta, writes the dynamic bodies' poses back to their transforms and then calls the
// collision-enter and trigger-enter hooks once for every pair of colliders that began touching in that
// step. Rigidbody, the colliders and ConfigurableJoint join it on their own when enabled.
class PhysicsWorld : public FrameSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The live world, or nullptr outside Engine::Init / Engine::Shutdown.
  static PhysicsWorld* Current();

  Vector3 gravity() const;
  void SetGravity(Vector3 gravity);

  void FixedStep(float dt) override;

  // What the simulation holds right now (for tests, benchmarks and the debug panel).
  int bodyCount() const;
  int staticColliderCount() const;
  int activeJointCount() const;
  int64_t stepCount() const;

  physics_detail::WorldImpl& impl() { return *_impl; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> _impl;
};

}  // namespace engine
