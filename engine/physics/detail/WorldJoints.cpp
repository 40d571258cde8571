// ConfigurableJoint as Bullet's six-degree-of-freedom spring constraint: the connected body (or the
// world) is body A, the joint's own body is body B, so the constraint's angles are the own body's turn
// relative to the connected one in joint space.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {
namespace {

// Bullet's x-y-z angle split locks up at 90 degrees about y.
constexpr float kMaxYLimit = 89.0f * kDeg2Rad;
// Share of a limit's error taken out per step: an error of 0.1 leaves about 0.02 after one step.
constexpr float kStopErp = 0.8f;

// Joint axes in the given rotation: x along `axis`, y along `secondary` made perpendicular, z = x cross y.
btMatrix3x3 JointBasis(Quaternion rotation, Vector3 axis, Vector3 secondary) {
  // A usable axis has length 1 after normalizing, so a squared length under 0.5 means it had no
  // direction, and right stands in.
  Vector3 x = axis.Normalized();
  if (x.SqrMagnitude() < 0.5f) x = Vector3::Right();
  // Subtracting the part along x leaves the perpendicular rest: x (1,0,0) with secondary (1,1,0)
  // gives (0,1,0).
  Vector3 y = secondary - x * Vector3::Dot(x, secondary);
  // Secondary is zero or parallel to x. The helper is up unless x itself is nearly vertical, so
  // the cross product can't vanish; x = right ends with y = up.
  if (y.SqrMagnitude() < 1e-8f) {
    y = Vector3::Cross(std::fabs(x.y) < 0.9f ? Vector3::Up() : Vector3::Right(), x);
    y = Vector3::Cross(x, y);
  }
  y = y.Normalized();
  x = rotation * x;
  y = rotation * y;
  const Vector3 z = Vector3::Cross(x, y);
  // Bullet takes the elements row by row, so the axes end up as columns and the matrix turns joint
  // coordinates into the space of `rotation`.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

}  // namespace

// Snapshot that SyncJoints compares with the last one. A field listed here forces a rebuild when
// it changes; drive values stay out because ApplyDrives can update them in place.
JointShape WorldImpl::ShapeOf(const ConfigurableJoint& j) const {
  JointShape s;
  s.connected = j.connectedBody.Get();
  s.connectedLife = j.connectedBody.block();
  s.anchor = j.anchor;
  s.connectedAnchor = j.connectedAnchor;
  s.axis = j.axis;
  s.secondaryAxis = j.secondaryAxis;
  s.autoConfigure = j.autoConfigureConnectedAnchor;
  s.worldSpace = j.configuredInWorldSpace;
  s.enableCollision = j.enableCollision;
  // Bullet's axis order: 0 to 2 are linear, 3 to 5 angular. BuildJoint passes these indices
  // straight to the constraint.
  s.motion[0] = j.xMotion;
  s.motion[1] = j.yMotion;
  s.motion[2] = j.zMotion;
  s.motion[3] = j.angularXMotion;
  s.motion[4] = j.angularYMotion;
  s.motion[5] = j.angularZMotion;
  s.linearLimit = j.linearLimit;
  s.lowX = j.lowAngularXLimit;
  s.highX = j.highAngularXLimit;
  s.limitY = j.angularYLimit;
  s.limitZ = j.angularZLimit;
  return s;
}

JointDriveState WorldImpl::DrivesOf(const ConfigurableJoint& j) const {
  JointDriveState d;
  d.target = j.targetRotation;
  d.mode = j.rotationDriveMode;
  d.x = j.angularXDrive;
  d.yz = j.angularYZDrive;
  d.slerp = j.slerpDrive;
  return d;
}

// Only registers the joint; SyncJoints builds the constraint later, once the bodies are ready. A
// second call does nothing.
void WorldImpl::AddJoint(ConfigurableJoint* j) {
  if (j->_record) return;
  auto rec = std::make_unique<JointRecord>();
  rec->component = j;
  j->_record = rec.get();
  _joints.push_back(std::move(rec));
}

void WorldImpl::RemoveJoint(ConfigurableJoint* j) {
  JointRecord* rec = j->_record;
  if (!rec) return;
  DropConstraint(*rec);
  j->_record = nullptr;
  auto it = std::find_if(_joints.begin(), _joints.end(),
                         [rec](const std::unique_ptr<JointRecord>& p) { return p.get() == rec; });
  if (it != _joints.end()) _joints.erase(it);
}

// Bullet's world holds a raw pointer, so the constraint is taken out before it is freed. Applied
// values and frames stay in the record, which lets BuildJoint restore the same hold.
void WorldImpl::DropConstraint(JointRecord& j) {
  if (!j.constraint) return;
  _world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.own = nullptr;
  j.connected = nullptr;
}

// For a body whose Bullet object can no longer be referenced. The records survive, and the next
// SyncJoints tries to build them again.
void WorldImpl::DropJointsOf(BodyRecord& b) {
  for (auto& j : _joints)
    if (j->constraint && (j->own == &b || j->connected == &b)) DropConstraint(*j);
}

void WorldImpl::SyncJoints() {
  for (auto& j : _joints) {
    const JointShape shape = ShapeOf(*j->component);
    if (!j->hasApplied || !(shape == j->applied)) {
      DropConstraint(*j);
      j->applied = shape;
      j->hasApplied = true;
      // New anchors or axes make the old frames meaningless. A constraint that was merely dropped
      // doesn't come through here and keeps its frames.
      j->framesValid = false;
      j->reported = false;
    }
    // Joints still waiting for a body are retried on each call. A successful build has already
    // applied the drives, so the comparison below then finds nothing new.
    if (!j->constraint) BuildJoint(*j);
    if (j->constraint && !(DrivesOf(*j->component) == j->appliedDrive)) ApplyDrives(*j);
  }
}

// Leaves the constraint null when something is lacking, so returning early simply means trying
// again at the next sync.
void WorldImpl::BuildJoint(JointRecord& j) {
  ConfigurableJoint& c = *j.component;
  Rigidbody* ownBody = c.GetComponent<Rigidbody>();
  if (!ownBody) {
    if (!j.reported) Log::ErrorF("ConfigurableJoint on '{}' needs a Rigidbody on the same object", c.name());
    j.reported = true;
    return;
  }
  if (!ownBody->_record) return;  // its body is out of the world for now
  Rigidbody* connectedBody = c.connectedBody.Get();
  // A null body with a life block was once set; without a block none was, and the joint holds to
  // the world.
  if (!connectedBody && c.connectedBody.block()) return;  // the connected body was destroyed: broken
  if (connectedBody == ownBody) {
    if (!j.reported) Log::ErrorF("ConfigurableJoint on '{}' is connected to its own body", c.name());
    j.reported = true;
    return;
  }
  if (connectedBody && !connectedBody->_record) return;  // waits for the connected body to return
  BodyRecord& own = *ownBody->_record;
  BodyRecord* connected = connectedBody ? connectedBody->_record : nullptr;
  // The frames are taken in the bodies' current shapes (rebuilt just before, in the pre-step).
  if (own.shapeDirty || (connected && connected->shapeDirty)) return;

  // Compares ids, not record addresses, which can be reused. A changed offset moves Bullet's body
  // frame, so frames stored relative to it no longer fit.
  const bool sameFrames = j.framesValid && j.framesOwn == own.id && j.framesOwnOffset == own.offsetVersion &&
                          j.framesConnected == (connected ? connected->id : 0) &&
                          j.framesConnectedOffset == (connected ? connected->offsetVersion : 0);
  if (!sameFrames) {
    const Transform* t = c.transform();
    // Both frames share this basis, so the bodies' relative rotation at this moment becomes angle
    // zero for limits and drives.
    const btMatrix3x3 basis =
        JointBasis(c.configuredInWorldSpace ? Quaternion::Identity() : t->rotation(), c.axis, c.secondaryAxis);
    const Vector3 anchorWorld = t->TransformPoint(c.anchor);
    const btTransform jointOnOwn(basis, ToBt(anchorWorld));
    Vector3 connectedWorld = anchorWorld;
    // Without auto-configuration the connected anchor is local to the connected body, or a world
    // position if there is none. Any gap to the own anchor is then an error the constraint pulls
    // shut.
    if (!c.autoConfigureConnectedAnchor)
      connectedWorld =
          connectedBody ? connectedBody->transform()->TransformPoint(c.connectedAnchor) : c.connectedAnchor;
    const btTransform jointOnConnected(basis, ToBt(connectedWorld));
    // Pose times offset is Bullet's body frame in the world; its inverse brings the joint into
    // body coordinates. With an unrotated body frame at (5,0,0), an anchor at (5,1,0) becomes
    // (0,1,0).
    j.frameB = (TransformPose(own) * own.offset).inverse() * jointOnOwn;
    j.frameA =
        connected ? (TransformPose(*connected) * connected->offset).inverse() * jointOnConnected : jointOnConnected;
    j.framesValid = true;
    j.framesOwn = own.id;
    j.framesOwnOffset = own.offsetVersion;
    j.framesConnected = connected ? connected->id : 0;
    j.framesConnectedOffset = connected ? connected->offsetVersion : 0;
  }

  btRigidBody& bodyA = connected ? *connected->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, *own.body, j.frameA, j.frameB, RO_XYZ);
  btGeneric6DofSpring2Constraint& k = *j.constraint;
  const JointShape& s = j.applied;
  for (int i = 0; i < 3; ++i) {
    const float l = std::fabs(s.linearLimit.limit);
    switch (s.motion[i]) {
      case ConfigurableJointMotion::Locked: k.setLimit(i, 0, 0); break;
      case ConfigurableJointMotion::Limited: k.setLimit(i, -l, l); break;
      // Bullet treats a lower limit above the upper one as no limit, hence 1 and -1.
      case ConfigurableJointMotion::Free: k.setLimit(i, 1, -1); break;
    }
    if (s.motion[i] == ConfigurableJointMotion::Limited)
      k.setBounce(i, std::clamp(s.linearLimit.bounciness, 0.0f, 1.0f));
  }
  for (int a = 0; a < 3; ++a) {
    const int i = 3 + a;
    float lo = 0, hi = 0, bounce = 0;
    if (a == 0) {
      lo = s.lowX.limit * kDeg2Rad;
      hi = s.highX.limit * kDeg2Rad;
      // Bullet would read a reversed range as free. Low 45 and high -30 become -30 to 45 degrees,
      // in radians.
      if (lo > hi) std::swap(lo, hi);
      // Bullet has one bounce value per axis, so the livelier end decides for both.
      bounce = std::max(s.lowX.bounciness, s.highX.bounciness);
    } else {
      const SoftJointLimit& lim = a == 1 ? s.limitY : s.limitZ;
      // Y and z limits are symmetric: 40 or -40 both allow -40 to 40 degrees, while 120 about y is
      // cut to 89.
      hi = std::fabs(lim.limit) * kDeg2Rad;
      if (a == 1) hi = std::min(hi, kMaxYLimit);
      lo = -hi;
      bounce = lim.bounciness;
    }
    switch (s.motion[i]) {
      case ConfigurableJointMotion::Locked: k.setLimit(i, 0, 0); break;
      case ConfigurableJointMotion::Limited:
        k.setLimit(i, lo, hi);
        k.setBounce(i, std::clamp(bounce, 0.0f, 1.0f));
        break;
      case ConfigurableJointMotion::Free: k.setLimit(i, 1, -1); break;
    }
  }
  // Joints hold firmly: most of a limit's error is corrected within the next step.
  for (int i = 0; i < 6; ++i) k.setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, i);
  // The second argument disables collisions between the linked bodies, so the flag is inverted.
  _world->addConstraint(&k, !s.enableCollision);
  // Must be set before ApplyDrives, which wakes the bodies through these pointers.
  j.own = &own;
  j.connected = connected;
  ApplyDrives(j);
}

// Needs a built constraint and `own` set. Changes only the angular springs, so a moving target
// costs no rebuild.
void WorldImpl::ApplyDrives(JointRecord& j) {
  btGeneric6DofSpring2Constraint& k = *j.constraint;
  j.appliedDrive = DrivesOf(*j.component);
  const JointDriveState& d = j.appliedDrive;
  // The target names the inverse of the turn to reach, in joint space.
  btVector3 angles(0, 0, 0);
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(d.target.Normalized().Inverse())), angles);
  for (int a = 0; a < 3; ++a) {
    const int i = 3 + a;
    // Slerp mode uses one drive for all three axes; otherwise x has its own and y and z share one.
    const JointDrive& drive = d.mode == RotationDriveMode::Slerp ? d.slerp : (a == 0 ? d.x : d.yz);
    // A damper alone is enough: spring 0 with damper 5 resists turning without pulling towards the
    // target.
    const bool on = j.applied.motion[i] != ConfigurableJointMotion::Locked &&
                    (drive.positionSpring > 0 || drive.positionDamper > 0);
    k.enableSpring(i, on);
    if (!on) continue;
    k.setStiffness(i, std::max(0.0f, drive.positionSpring));
    k.setDamping(i, std::max(0.0f, drive.positionDamper));
    k.setEquilibriumPoint(i, angles[a]);
  }
  // A sleeping body isn't simulated and would ignore the new drive until something else woke it.
  j.own->body->activate(true);
  if (j.connected) j.connected->body->activate(true);
}

}  // namespace engine::physics_detail
