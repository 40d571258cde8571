#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_detail

// How AddForce / AddTorque apply their vector.
enum class ForceMode {
  Force = 0,           // mass x distance / s^2, over the next step
  Impulse = 1,         // mass x distance / s, at once
  VelocityChange = 2,  // distance / s, at once, whatever the mass
  Acceleration = 5,    // distance / s^2, over the next step, whatever the mass
};

// Per-axis freezes (world axes), combinable as flags.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                           static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (set & bits) != RigidbodyConstraints::None;
}

// Continuous detection sweeps a fast body along its motion so that it cannot pass through a thin or small
// collider between two steps. The continuous kinds behave alike here.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// A simulated body. Its shape is made of the colliders on its object and on child objects that have no
// body of their own. It is in the simulation while active and enabled.
//
// The fields are authored values; a change takes effect before the next physics step (or at once, when
// one of the methods below is called). Velocities, forces and moves act on the live body and are ignored
// while the body is not in the simulation. A dynamic body's transform may be set directly: the body is
// moved there (keeping its velocity) before the next step. A kinematic body follows its transform.
class Rigidbody : public Behaviour {
 public:
  float mass = 1.0f;          // > 0
  float drag = 0.0f;          // linear damping per second, >= 0
  float angularDrag = 0.05f;  // angular damping per second, >= 0
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  ~Rigidbody() override;

  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  // Radians per second about the world axes.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);

  // The body's pose is its transform's world pose.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports the body (and its transform) at once.
  void SetPosition(Vector3 worldPosition);
  void SetRotation(Quaternion worldRotation);
  // A kinematic body moves there during the next step, pushing what it meets; a dynamic body teleports.
  void MovePosition(Vector3 worldPosition);
  void MoveRotation(Quaternion worldRotation);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point, which also turns the body.
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

  void WakeUp();
  void Sleep();
  bool isSleeping() const;

  // True while the body takes part in the simulation.
  bool isInWorld() const { return _record != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::BodyRecord* _record = nullptr;
};

}  // namespace engine
