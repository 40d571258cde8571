/*
 * Lets game code and content drive a simulated body. Methods that push or turn the live body
 * follow one path: give up without a record, have PrepareBody bring pending fields and colliders
 * up to date, give up if the body is kinematic, then write to the Bullet body and wake it. Poses
 * take another path, through the transform, except that a kinematic move is left in the record as
 * a target. The first part reads the constraint flags and registers the component with its enums.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

// Freezes are flags: content may name one ("FreezeRotation"), list several (["FreezePositionY",
// "FreezeRotation"]) or give the integer mask.
template <>
struct FieldCodec<RigidbodyConstraints> {
  static void Read(RigidbodyConstraints& out, const Json& j, ReadContext& ctx) {
    constexpr auto all = static_cast<int64_t>(RigidbodyConstraints::FreezeAll);
    if (j.is_number_integer()) {
      const int64_t v = j.get<int64_t>();
      // A mask may hold bits 1 to 6 and no others: 48 (rotation X and Y, 16 + 32) passes, while 1
      // and 128 fall outside 126. Negative numbers are refused.
      if (v < 0 || (v & ~all) != 0) ctx.Fail("a RigidbodyConstraints mask (bits of FreezeAll = 126)");
      out = static_cast<RigidbodyConstraints>(v);
      return;
    }
    if (j.is_string()) {
      out = Named(j, ctx);
      return;
    }
    if (j.is_array()) {
      // An empty list reads as None. Names are or-ed, so FreezePositionY (4) with FreezeRotation
      // (112) gives 116, and a repeated name changes nothing.
      RigidbodyConstraints mask = RigidbodyConstraints::None;
      for (size_t i = 0; i < j.size(); ++i) {
        ctx.Push(i);
        mask = mask | Named(j[i], ctx);
        ctx.Pop();
      }
      out = mask;
      return;
    }
    ctx.Fail("a RigidbodyConstraints name, a list of names or an integer mask");
  }

 private:
  static RigidbodyConstraints Named(const Json& j, ReadContext& ctx) {
    const EnumInfo* info = Registry::FindEnum(typeid(RigidbodyConstraints));
    // List items arrive here unchecked, so the type is tested before the text is taken; a
    // non-string ends in the same message as an unknown name.
    if (j.is_string() && info)
      for (auto& [name, value] : info->values)
        if (name == j.get_ref<const std::string&>()) return static_cast<RigidbodyConstraints>(value);
    std::string names;
    if (info)
      for (auto& [name, value] : info->values) names += (names.empty() ? "" : ", ") + name;
    // This call must not return, as no value follows it.
    ctx.Fail("one of RigidbodyConstraints (" + names + ")");
  }
};

namespace {

Registrar reg([] {
  using C = RigidbodyConstraints;
  // Named looks names up in this table, so a flag left out here cannot be read by name, though its
  // integer still can.
  RegisterEnum<C>("RigidbodyConstraints", {{"None", C::None},
                                           {"FreezePositionX", C::FreezePositionX},
                                           {"FreezePositionY", C::FreezePositionY},
                                           {"FreezePositionZ", C::FreezePositionZ},
                                           {"FreezeRotationX", C::FreezeRotationX},
                                           {"FreezeRotationY", C::FreezeRotationY},
                                           {"FreezeRotationZ", C::FreezeRotationZ},
                                           {"FreezePosition", C::FreezePosition},
                                           {"FreezeRotation", C::FreezeRotation},
                                           {"FreezeAll", C::FreezeAll}});
  using M = CollisionDetectionMode;
  RegisterEnum<M>("CollisionDetectionMode", {{"Discrete", M::Discrete},
                                             {"Continuous", M::Continuous},
                                             {"ContinuousDynamic", M::ContinuousDynamic},
                                             {"ContinuousSpeculative", M::ContinuousSpeculative}});
  RegisterEnum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                        {"Impulse", ForceMode::Impulse},
                                        {"VelocityChange", ForceMode::VelocityChange},
                                        {"Acceleration", ForceMode::Acceleration}});
  RegisterComponent<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints)
      .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
});

// Needs a live world. Callers test _record first, which the simulation clears in its components
// when it is destroyed.
physics_detail::WorldImpl& World() { return PhysicsWorld::Current()->impl(); }

}  // namespace

Rigidbody::~Rigidbody() {
  // Covers a body destroyed while still enabled; after OnDisable the record is null and nothing is
  // done twice.
  if (_record) World().RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->impl().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (_record) World().RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
  return _record ? physics_detail::FromBt(_record->body->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!_record) return;
  // Comes before the kinematic test because it may switch the body's kind: isKinematic can have
  // been changed since the last step, and applied catches up here.
  World().PrepareBody(*_record);
  if (_record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  // The factor is 0 on frozen axes, so (1, 2, 3) with FreezePositionY becomes (1, 0, 3).
  body.setLinearVelocity(physics_detail::ToBt(v) * body.getLinearFactor());
  body.activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return _record ? physics_detail::FromBt(_record->body->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (!_record) return;
  World().PrepareBody(*_record);
  if (_record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  body.setAngularVelocity(physics_detail::ToBt(w) * body.getAngularFactor());
  body.activate(true);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::SetPosition(Vector3 p) { transform()->SetPosition(p); }
void Rigidbody::SetRotation(Quaternion q) { transform()->SetRotation(q); }

void Rigidbody::MovePosition(Vector3 p) {
  // Tests the field, not applied, since no PrepareBody runs here. A later call before the target
  // is used replaces it.
  if (_record && isKinematic) {
    _record->hasMovePosition = true;
    _record->movePosition = p;
    return;
  }
  transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (_record && isKinematic) {
    _record->hasMoveRotation = true;
    _record->moveRotation = q;
    return;
  }
  transform()->SetRotation(q);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!_record) return;
  World().PrepareBody(*_record);
  if (_record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  const btVector3 f = physics_detail::ToBt(force);
  // Taken back from the body, so it is the mass really in use, after the lower bound in
  // ConfigureBody.
  const btScalar mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    case ForceMode::Acceleration: body.applyCentralForce(f * mass); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
      // Bullet applies the linear factor itself in its force and impulse calls; a velocity set
      // directly needs it here.
      body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (!_record) return;
  World().PrepareBody(*_record);
  if (_record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  const btVector3 f = physics_detail::ToBt(force);
  // Bullet wants the point relative to the centre of mass, in world axes.
  const btVector3 at = physics_detail::ToBt(worldPoint) - body.getCenterOfMassPosition();
  const btScalar mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
  switch (mode) {
    case ForceMode::Force: body.applyForce(f, at); break;
    case ForceMode::Acceleration: body.applyForce(f * mass, at); break;
    case ForceMode::Impulse: body.applyImpulse(f, at); break;
    // With mass 2 and a change of 3 the impulse is 6, which alters the centre's velocity by 3; the
    // turn still depends on the inertia.
    case ForceMode::VelocityChange: body.applyImpulse(f * mass, at); break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!_record) return;
  World().PrepareBody(*_record);
  if (_record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  const btVector3 t = physics_detail::ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Whatever the inertia: a change of angular velocity, now or spread over the next step.
      btVector3 dw = t * body.getAngularFactor();
      // 10 rad/s^2 over a 0.02 s step adds 0.2 rad/s.
      if (mode == ForceMode::Acceleration) dw *= World().stepDelta();
      body.setAngularVelocity(body.getAngularVelocity() + dw);
      break;
    }
  }
  body.activate(true);
}

void Rigidbody::WakeUp() {
  if (_record) _record->body->activate(true);
}

void Rigidbody::Sleep() {
  // A kinematic body is kept awake by ConfigureBody, so it is not put to sleep here.
  if (!_record || _record->applied.isKinematic) return;
  btRigidBody& body = *_record->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::isSleeping() const { return _record && _record->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
