/*
 * Owns the simulation behind a pointer and forwards queries and steps to it. The registrar gives
 * the engine a factory for this system, and the constructor publishes the new instance, which
 * components reach through Current().
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {

PhysicsWorld* gCurrent = nullptr;

SystemRegistrar reg(100, [] { return std::unique_ptr<FrameSystem>(new PhysicsWorld); });

}  // namespace

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<physics_detail::WorldImpl>()) { gCurrent = this; }

PhysicsWorld::~PhysicsWorld() {
  // Components still in the world are told they left it, so they never reach a dead simulation.
  _impl.reset();
  // If another world was built meanwhile the pointer is already that one's, so it is left alone.
  if (gCurrent == this) gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

Vector3 PhysicsWorld::gravity() const { return _impl->gravity(); }
void PhysicsWorld::SetGravity(Vector3 gravity) { _impl->SetGravity(gravity); }

void PhysicsWorld::FixedStep(float dt) { _impl->Step(dt); }

int PhysicsWorld::bodyCount() const { return _impl->bodyCount(); }
int PhysicsWorld::staticColliderCount() const { return _impl->staticColliderCount(); }
int PhysicsWorld::activeJointCount() const { return _impl->activeJointCount(); }
int64_t PhysicsWorld::stepCount() const { return _impl->stepCount(); }

}  // namespace engine
