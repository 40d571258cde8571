#pragma once
// Bullet lives behind this header: only the physics sources include it, never a public header.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ShapeMath.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// Who meets whom. Static and kinematic solids never touch each other; triggers report any body.
enum CollisionGroup : int {
  kGroupDynamic = 1 << 0,
  kGroupKinematic = 1 << 1,
  kGroupStatic = 1 << 2,
  kGroupBodyTrigger = 1 << 3,
  kGroupStaticTrigger = 1 << 4,
};
constexpr int kMaskDynamic = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupBodyTrigger | kGroupStaticTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger = kMaskDynamic;
constexpr int kMaskStaticTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;

struct BodyRecord;
struct ColliderRecord;

// What a Bullet collision object stands for (its user pointer): a body, a body's trigger, or a static
// collider.
struct Owner {
  BodyRecord* body = nullptr;
  ColliderRecord* collider = nullptr;
};

struct ColliderRecord {
  Collider* component = nullptr;
  uint64_t serial = 0;         // names the collider in contact pairs while it is in the world
  bool pending = true;         // waiting to join its body or to become static
  BodyRecord* body = nullptr;  // the body it is part of
  Collider::Shape applied;     // what the Bullet shape was built from
  Vector3 appliedScale;
  bool appliedTrigger = false;
  ScaledShape scaled;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a static collider, or a trigger of a body
  bool objectInWorld = false;
  btTransform localInBody = btTransform::getIdentity();  // pose in its body's (unscaled) frame
  Vector3 lastPosition;                                  // static: the transform pose pushed last
  Quaternion lastRotation;
  uint64_t syncedAt = 0;  // static: Transform::changeClock() when the pose was last compared
  Owner owner;
};

// The authored Rigidbody values the Bullet body was configured from.
struct BodySettings {
  float mass = 1;
  float drag = 0;
  float angularDrag = 0;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
  bool operator==(const BodySettings&) const = default;
};

struct BodyRecord {
  Rigidbody* component = nullptr;
  uint64_t id = 0;  // unique for the run (records are reallocated at the same addresses)
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btTransform offset = btTransform::getIdentity();  // Bullet's body frame in the transform's frame
  int offsetVersion = 0;                            // bumps whenever `offset` changes
  std::vector<ColliderRecord*> colliders;           // attached, solid and trigger
  std::vector<ColliderRecord*> solids;              // in compound child order; nullptr once detached
  // Shapes of detached colliders that the body's shape may still use until it is rebuilt.
  struct RetiredShape {
    ScaledShape scaled;
    std::unique_ptr<btCollisionShape> shape;
  };
  std::vector<RetiredShape> retiredShapes;
  bool shapeDirty = true;
  bool reportedCcd = false;
  BodySettings applied;
  float appliedDt = 0;
  Vector3 appliedScale{1, 1, 1};
  Vector3 lastPosition;  // transform pose at the last exchange with the simulation
  Quaternion lastRotation;
  bool awakeBeforeStep = false;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  Owner owner;
  int depth = 0;
};

// The joint values the constraint was built from; a change rebuilds it.
struct JointShape {
  Rigidbody* connected = nullptr;
  const LifeBlock* connectedLife = nullptr;
  Vector3 anchor, connectedAnchor, axis, secondaryAxis;
  bool autoConfigure = true, worldSpace = false, enableCollision = false;
  ConfigurableJointMotion motion[6] = {};
  SoftJointLimit linearLimit, lowX, highX, limitY, limitZ;
  bool operator==(const JointShape&) const = default;
};
struct JointDriveState {
  Quaternion target;
  RotationDriveMode mode = RotationDriveMode::XYAndZ;
  JointDrive x, yz, slerp;
  bool operator==(const JointDriveState&) const = default;
};

struct JointRecord {
  ConfigurableJoint* component = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRecord* own = nullptr;        // while the constraint exists
  BodyRecord* connected = nullptr;  // nullptr: the world
  JointShape applied;
  JointDriveState appliedDrive;
  bool hasApplied = false;
  // Frames kept across a rebuild of the same bodies, so a body changing kind keeps the joint's hold.
  bool framesValid = false;
  btTransform frameA, frameB;
  uint64_t framesOwn = 0, framesConnected = 0;  // body ids (0: the world)
  int framesOwnOffset = 0, framesConnectedOffset = 0;
  bool reported = false;  // a configuration problem was logged
};

// Bullet's world with continuous detection by motion clamping only: a fast body stops where its sweep
// meets something and touches it in the next step. Bullet's extra predictive contacts would sweep every
// fast body a second time per step (a third of the cost of a stream of bullets) and stop bodies short of
// touching, so that no contact would be seen.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }
};

// The simulation behind PhysicsWorld.
class WorldImpl {
 public:
  WorldImpl();
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  Vector3 gravity() const { return _gravity; }
  // The delta of the last (or coming) step.
  float stepDelta() const { return _dt; }
  void SetGravity(Vector3 g);

  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddJoint(ConfigurableJoint* j);
  void RemoveJoint(ConfigurableJoint* j);

  // Brings a body up to date with its fields and colliders now (before acting on it between steps).
  void PrepareBody(BodyRecord& b);
  // Colliders enabled since the last step find their body (or become static) now.
  void ResolvePending();
  btTransform TransformPose(const BodyRecord& b) const;

  void Step(float dt);

  int bodyCount() const { return static_cast<int>(_bodies.size()); }
  int staticColliderCount() const;
  int activeJointCount() const;
  int64_t stepCount() const { return _steps; }

 private:
  // Colliders.
  BodyRecord* FindBodyFor(Collider* c) const;
  void AttachToBody(ColliderRecord& c, BodyRecord& b);
  void DetachFromBody(ColliderRecord& c);
  void MakeStatic(ColliderRecord& c);
  void RemoveStatic(ColliderRecord& c);
  void BuildShape(ColliderRecord& c, Vector3 lossyScale);
  void RetireShape(const ScaledShape& scaled, std::unique_ptr<btCollisionShape> shape);
  std::unique_ptr<btCollisionShape> SpareShapeFor(const ScaledShape& scaled);
  void SyncStatic(ColliderRecord& c);
  void PlaceBodyTriggers(BodyRecord& b, const btTransform& transformPose);
  // Wakes the bodies in contact with `obj` (it moves, changes or leaves).
  void WakeTouching(const btCollisionObject* obj);

  // Bodies.
  void RebuildBody(BodyRecord& b);
  void ConfigureBody(BodyRecord& b);
  void ApplySettings(BodyRecord& b);
  void ApplyCcd(BodyRecord& b);
  bool ChildrenMoved(BodyRecord& b) const;
  void ReaddBody(BodyRecord& b);
  void PushPose(BodyRecord& b);
  void WriteBack();
  BodySettings SettingsOf(const Rigidbody& rb) const;

  // Joints.
  void SyncJoints();
  void BuildJoint(JointRecord& j);
  void DropConstraint(JointRecord& j);
  void DropJointsOf(BodyRecord& b);
  void ApplyDrives(JointRecord& j);
  JointShape ShapeOf(const ConfigurableJoint& j) const;
  JointDriveState DrivesOf(const ConfigurableJoint& j) const;

  // Contacts.
  ColliderRecord* ColliderAt(const btCollisionObject* obj, int childIndex) const;
  void CollectContacts();
  void DispatchContacts();

  void PreStep(float dt);

  std::unique_ptr<btDefaultCollisionConfiguration> _config;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<btBroadphaseInterface> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<DynamicsWorld> _world;
  std::unique_ptr<btOverlapFilterCallback> _filter;
  btEmptyShape _emptyShape;

  Vector3 _gravity{0, -9.81f, 0};
  float _dt = 0.02f;
  int64_t _steps = 0;
  bool _stepping = false;
  uint64_t _nextSerial = 0;

  std::vector<std::unique_ptr<BodyRecord>> _bodies;
  std::vector<std::unique_ptr<ColliderRecord>> _colliders;
  std::vector<std::unique_ptr<JointRecord>> _joints;
  std::vector<ColliderRecord*> _pending;
  std::vector<ColliderRecord*> _resolving;  // swapped with _pending, so both keep their storage
  // Records of colliders that left the world, reused by the next collider that joins: a bullet's
  // collider goes in and out with every shot.
  std::vector<std::unique_ptr<ColliderRecord>> _freeColliders;
  std::vector<std::unique_ptr<BodyRecord>> _freeBodies;  // the same for bodies
  // Shapes no collision object uses any more, by what they were built from, for the next collider
  // of the same size. Bounded: a world that drops many different shapes frees the surplus.
  struct SpareShape {
    ScaledShape scaled;
    std::unique_ptr<btCollisionShape> shape;
  };
  std::vector<SpareShape> _spareShapes;
  // Scratch lists of AddBody and RemoveBody, kept for their storage.
  std::vector<Collider*> _ownColliders;
  std::vector<ColliderRecord*> _leaving;

  // Contact pairs: the pairs touching after the last step, sorted, and this step's finds.
  struct PairKey {
    uint64_t a, b;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Found {
    PairKey key;
    uint32_t order;  // Bullet's order, the tie-break that keeps the sort stable without a buffer
    ColliderRecord* a;
    ColliderRecord* b;
    Vector3 point;
  };
  struct Event {
    Ref<Collider> a, b;
    Ref<GameObject> bodyA, bodyB;
    Vector3 point;
    bool trigger;
  };
  std::vector<PairKey> _touching;
  std::vector<PairKey> _touchingNext;
  std::vector<Found> _found;
  std::vector<Event> _events;
  std::vector<Ref<Behaviour>> _hookTargets;  // scratch of the contact hooks' calls
  struct WriteEntry {
    int depth;
    uint32_t order;  // position in _bodies, the tie-break that keeps the sort stable without a buffer
    BodyRecord* body;
  };
  std::vector<WriteEntry> _writeOrder;
};

}  // namespace engine::physics_detail
