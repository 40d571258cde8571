/*
 * Keeps Bullet's objects in step with the engine's components, through a record per collider, body
 * and joint. A new or orphaned collider waits in _pending until ResolvePending hands it to the
 * nearest body up the hierarchy or makes it a static object. Field changes reach a body through
 * ApplySettings and ConfigureBody; a change of its colliders marks it dirty, and RebuildBody then
 * makes its shape afresh. Bullet holds raw pointers to shapes and objects, so the code takes
 * things out of the world before it frees or reuses them. Removed collider and body records and
 * shapes go to pools.
 */
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/WorldPose.h"

namespace engine::physics_detail {
namespace {

// Unity-like material defaults: some friction, no bounce.
constexpr float kFriction = 0.6f;
// Bodies rest once they move slower than this (units/s, rad/s) for two seconds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Bullet takes a mass of zero as immovable, so a dynamic body gets at least this.
constexpr float kMinimumMass = 1e-7f;
// Floor for box half extents and for radii, so that a size of zero still has volume.
constexpr float kMinimumExtent = 1e-4f;
// Spare shapes kept for reuse; beyond this the oldest go.
constexpr size_t kMaxSpareShapes = 512;
// Room made up front in the lists of records kept for reuse (they grow past it if need be).
constexpr size_t kFreeRecordsReserved = 256;

// Rejects pairs the groups rule out and pairs within one body (its solid shape and its own triggers).
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must agree: each object's group has to be in the other's mask, or the pair is
    // dropped.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<const Owner*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<const Owner*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    return !(a && b && a->body && a->body == b->body);
  }
};

// Takes `record` out of `list` (the last record fills its place) and hands it back, still allocated.
template <class T>
std::unique_ptr<T> TakeRecord(std::vector<std::unique_ptr<T>>& list, const T* record) {
  auto it = std::find_if(list.begin(), list.end(), [record](const std::unique_ptr<T>& p) { return p.get() == record; });
  if (it == list.end()) return nullptr;
  if (it + 1 != list.end()) std::iter_swap(it, list.end() - 1);
  std::unique_ptr<T> taken = std::move(list.back());
  list.pop_back();
  return taken;
}

// Per-second drag as Bullet's per-step damping fraction: v *= (1 - drag * dt) each step.
float DampingFor(float drag, float dt) {
  // Bullet multiplies velocity by (1 - damping)^dt, so keep is raised to 1 / dt to undo that. Drag
  // 2 at 0.02 s keeps 0.96 a step, and 1 - 0.96^50 is about 0.87. From drag 50 up at that step,
  // keep is 0 and the body stops in one step. Zero, negative and NaN input gives no damping.
  if (!(drag > 0) || !(dt > 0)) return 0.0f;
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

btTransform ColliderPose(const WorldPose& w, const ColliderRecord& c) {
  return Pose(w.position, w.rotation) * btTransform(btQuaternion::getIdentity(), ToBt(c.scaled.center));
}
btTransform ColliderPose(const ColliderRecord& c) { return ColliderPose(WorldPose::Of(*c.component->transform()), c); }

// Equal up to the noise of recomputing a pose from the transforms (0.1 mm, 0.2 degrees).
bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-8f) return false;
  // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
  // angle between the two.
  return std::fabs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-6f;
}

// The colliders under `go` that belong to a body placed there: it stops at child objects that carry a
// body of their own in the world.
void CollectOwnColliders(GameObject* go, bool root, std::vector<Collider*>& out) {
  // The root is not tested for a body: AddBody has already set the new body's record, so the test
  // would end the walk at once.
  if (!go->activeInHierarchy()) return;
  if (!root)
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb->isInWorld()) return;
  go->GetComponents(out);
  for (Transform* child : go->transform()->children()) CollectOwnColliders(child->gameObject(), false, out);
}

}  // namespace

WorldImpl::WorldImpl() {
  _config = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
  _broadphase = std::make_unique<btDbvtBroadphase>();
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
  // Each body carries its own gravity (bodies without it keep zero); the world's is never applied.
  _world->setGravity(btVector3(0, 0, 0));
  // Static colliders get their box refreshed when they move, not every step.
  _world->setForceUpdateAllAabbs(false);
  _filter = std::make_unique<PairFilter>();
  _world->getPairCache()->setOverlapFilterCallback(_filter.get());
  // The reuse pools' own storage, made once.
  _spareShapes.reserve(kMaxSpareShapes);
  _freeColliders.reserve(kFreeRecordsReserved);
  _freeBodies.reserve(kFreeRecordsReserved);
}

WorldImpl::~WorldImpl() {
  // Constraints go first because they refer to bodies, then objects leave the world, and after
  // that records and shapes are freed, with the world ahead of the parts it points to. With their
  // records cleared, components destroyed later find nothing to remove.
  for (auto& j : _joints) {
    DropConstraint(*j);
    j->component->_record = nullptr;
  }
  for (auto& c : _colliders) {
    if (c->objectInWorld) _world->removeCollisionObject(c->object.get());
    c->component->_record = nullptr;
  }
  for (auto& b : _bodies) {
    _world->removeRigidBody(b->body.get());
    b->component->_record = nullptr;
  }
  _joints.clear();
  _bodies.clear();
  _colliders.clear();
  _freeColliders.clear();
  _freeBodies.clear();
  _spareShapes.clear();
  _world.reset();
  _filter.reset();
  _solver.reset();
  _broadphase.reset();
  _dispatcher.reset();
  _config.reset();
}

void WorldImpl::SetGravity(Vector3 g) {
  _gravity = g;
  for (auto& b : _bodies) {
    // Gravity is stored per body, so it has to be written to them again, and a sleeping one would
    // not notice.
    ConfigureBody(*b);
    b->body->activate(true);
  }
}

int WorldImpl::staticColliderCount() const {
  return static_cast<int>(
      std::count_if(_colliders.begin(), _colliders.end(),
                    [](const std::unique_ptr<ColliderRecord>& c) { return !c->body && !c->pending; }));
}

int WorldImpl::activeJointCount() const {
  return static_cast<int>(std::count_if(
      _joints.begin(), _joints.end(), [](const std::unique_ptr<JointRecord>& j) { return j->constraint != nullptr; }));
}

// ---- colliders ----------------------------------------------------------------------------------

void WorldImpl::AddCollider(Collider* c) {
  // Body or static is settled later, in ResolvePending, so a collider enabled just before its body
  // still joins it. A second call for the same collider does nothing.
  if (c->_record) return;
  std::unique_ptr<ColliderRecord> rec;
  if (_freeColliders.empty()) {
    rec = std::make_unique<ColliderRecord>();
  } else {
    rec = std::move(_freeColliders.back());
    _freeColliders.pop_back();
    *rec = ColliderRecord();
  }
  rec->component = c;
  rec->serial = ++_nextSerial;
  rec->owner.collider = rec.get();
  c->_record = rec.get();
  _pending.push_back(rec.get());
  _colliders.push_back(std::move(rec));
}

void WorldImpl::RemoveCollider(Collider* c) {
  ColliderRecord* rec = c->_record;
  if (!rec) return;
  if (rec->body)
    DetachFromBody(*rec);
  else if (!rec->pending)
    RemoveStatic(*rec);
  // A record left in the queue would be resolved after it went to the pool.
  std::erase(_pending, rec);
  c->_record = nullptr;
  // Static shapes and built solids have been given up by now; what can remain is the shape of a
  // body's trigger.
  if (rec->shape) RetireShape(rec->scaled, std::move(rec->shape));
  rec->object.reset();
  if (std::unique_ptr<ColliderRecord> taken = TakeRecord(_colliders, rec)) _freeColliders.push_back(std::move(taken));
}

BodyRecord* WorldImpl::FindBodyFor(Collider* c) const {
  // Starts at the collider's own object. A body that is not in the simulation is passed over, so
  // the collider goes to the next one up, if there is one.
  for (Transform* t = c->transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->_record) return rb->_record;
  return nullptr;
}

void WorldImpl::ResolvePending() {
  if (_pending.empty()) return;
  _resolving.swap(_pending);
  for (ColliderRecord* c : _resolving) {
    c->pending = false;
    if (BodyRecord* b = FindBodyFor(c->component))
      AttachToBody(*c, *b);
    else
      MakeStatic(*c);
  }
  _resolving.clear();
}

void WorldImpl::AttachToBody(ColliderRecord& c, BodyRecord& b) {
  c.body = &b;
  b.colliders.push_back(&c);
  b.shapeDirty = true;
}

void WorldImpl::DetachFromBody(ColliderRecord& c) {
  BodyRecord* b = c.body;
  if (!b) return;
  std::erase(b->colliders, &c);
  // The body's shape may still point at this collider's shape until it is rebuilt before the next step.
  for (auto& s : b->solids)
    if (s == &c) {
      // The slot is emptied, not erased, and ApplyCcd checks for that. The shape moves to the
      // body's own list, out of reach of reuse, until RebuildBody or RemoveBody releases it.
      s = nullptr;
      if (c.shape) b->retiredShapes.push_back({c.scaled, std::move(c.shape)});
    }
  b->shapeDirty = true;
  if (c.objectInWorld) _world->removeCollisionObject(c.object.get());
  c.objectInWorld = false;
  c.object.reset();
  c.body = nullptr;
}

void WorldImpl::RetireShape(const ScaledShape& scaled, std::unique_ptr<btCollisionShape> shape) {
  // By now nothing in the world may use the shape, as the next collider of this size can be given
  // it.
  if (!shape) return;
  if (_spareShapes.size() >= kMaxSpareShapes) _spareShapes.erase(_spareShapes.begin());
  _spareShapes.push_back({scaled, std::move(shape)});
}

std::unique_ptr<btCollisionShape> WorldImpl::SpareShapeFor(const ScaledShape& scaled) {
  // Newest first: the collider that just left is the likeliest to come back.
  for (size_t i = _spareShapes.size(); i-- > 0;) {
    // The match is exact in every field, and the shape then leaves the pool, so two colliders
    // never share one.
    if (!(_spareShapes[i].scaled == scaled)) continue;
    std::unique_ptr<btCollisionShape> shape = std::move(_spareShapes[i].shape);
    _spareShapes.erase(_spareShapes.begin() + static_cast<ptrdiff_t>(i));
    return shape;
  }
  return nullptr;
}

void WorldImpl::BuildShape(ColliderRecord& c, Vector3 lossyScale) {
  // The previous shape is free once its collision object or compound is gone, which every caller
  // has seen to.
  if (c.shape) RetireShape(c.scaled, std::move(c.shape));
  // These copies are what SyncStatic and ChildrenMoved compare with later, so they have to
  // describe the input the shape was built from.
  c.applied = c.component->shape();
  c.appliedScale = lossyScale;
  c.appliedTrigger = c.component->isTrigger;
  c.scaled = ScaleShape(c.applied, lossyScale);
  const ScaledShape& s = c.scaled;
  // The old shape was put in the pool first, so a rebuild with unchanged sizes gets one straight
  // back.
  if ((c.shape = SpareShapeFor(s))) return;
  switch (s.kind) {
    case Collider::Shape::Kind::Box: {
      const btVector3 half(std::max(s.halfExtents.x, kMinimumExtent), std::max(s.halfExtents.y, kMinimumExtent),
                           std::max(s.halfExtents.z, kMinimumExtent));
      c.shape = std::make_unique<btBoxShape>(half);
      break;
    }
    case Collider::Shape::Kind::Sphere:
      c.shape = std::make_unique<btSphereShape>(std::max(s.radius, kMinimumExtent));
      break;
    case Collider::Shape::Kind::Capsule: {
      const float r = std::max(s.radius, kMinimumExtent);
      // Bullet's capsule height is the distance between the cap centres. Height 2 and radius 0.5
      // give halfLength 0.5 and h 1; height 1 gives h 0, which is a plain sphere.
      const float h = s.halfLength * 2.0f;
      if (h <= 0.0f)
        c.shape = std::make_unique<btSphereShape>(r);
      else if (s.axis == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (s.axis == 2)
        c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        c.shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
  }
}

void WorldImpl::MakeStatic(ColliderRecord& c) {
  Transform* t = c.component->transform();
  // Runs first because it fills in appliedTrigger and scaled, which the flags and the pose below
  // are taken from.
  BuildShape(c, t->lossyScale());
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserPointer(&c.owner);
  c.object->setFriction(kFriction);
  const bool trigger = c.appliedTrigger;
  c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  c.lastPosition = t->position();
  c.lastRotation = t->rotation();
  c.syncedAt = Transform::changeClock();
  c.object->setWorldTransform(ColliderPose(c));
  // Bullet skips a pair when neither side is active, so bodies asleep on this object cost no
  // contact tests.
  c.object->setActivationState(ISLAND_SLEEPING);
  _world->addCollisionObject(c.object.get(), trigger ? kGroupStaticTrigger : kGroupStatic,
                             trigger ? kMaskStaticTrigger : kMaskStatic);
  c.objectInWorld = true;
  c.body = nullptr;
}

void WorldImpl::WakeTouching(const btCollisionObject* obj) {
  // Has to run while the object is still in the world, since Bullet drops its manifolds on
  // removal. A manifold can exist for boxes that overlap without contact, so near neighbours may
  // wake too.
  const int manifolds = _dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
    if (m->getBody0() != obj && m->getBody1() != obj) continue;
    const btCollisionObject* other = m->getBody0() == obj ? m->getBody1() : m->getBody0();
    const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void WorldImpl::RemoveStatic(ColliderRecord& c) {
  // What rested on it must not stay asleep in the air.
  if (c.objectInWorld) WakeTouching(c.object.get());
  if (c.objectInWorld) _world->removeCollisionObject(c.object.get());
  c.objectInWorld = false;
  c.object.reset();
  if (c.shape) RetireShape(c.scaled, std::move(c.shape));
}

void WorldImpl::SyncStatic(ColliderRecord& c) {
  Transform* t = c.component->transform();
  const bool moved = !t->UnchangedSince(c.syncedAt);
  // Nothing up its chain changed since the last look: its scale and pose are the ones applied, and only
  // the collider's own fields are left to compare. Most static colliders never move.
  if (!moved && c.component->shape() == c.applied && c.component->isTrigger == c.appliedTrigger) return;
  c.syncedAt = Transform::changeClock();
  const WorldPose now = WorldPose::Of(*t);
  if (!(c.component->shape() == c.applied) || c.component->isTrigger != c.appliedTrigger ||
      !(now.scale == c.appliedScale)) {
    // Scale and size are built into the shape, and the trigger state picks the group and flags, so
    // these changes need a new object.
    RemoveStatic(c);
    MakeStatic(c);
    return;
  }
  if (now.position == c.lastPosition && now.rotation == c.lastRotation) return;
  c.lastPosition = now.position;
  c.lastRotation = now.rotation;
  // Before the move, while the contacts still tell what rested on the old place.
  WakeTouching(c.object.get());
  c.object->setWorldTransform(ColliderPose(now, c));
  // Automatic box updates for inactive objects are off, so the broadphase would otherwise keep
  // testing the old place.
  _world->updateSingleAabb(c.object.get());
}

void WorldImpl::PlaceBodyTriggers(BodyRecord& b, const btTransform& transformPose) {
  for (ColliderRecord* c : b.colliders)
    if (c->objectInWorld) {
      // localInBody is measured from the transform, so the caller passes the transform's pose, not
      // the Bullet body's, which includes offset.
      c->object->setWorldTransform(transformPose * c->localInBody);
      _world->updateSingleAabb(c->object.get());
    }
}

// ---- bodies ---------------------------------------------------------------------------------------

BodySettings WorldImpl::SettingsOf(const Rigidbody& rb) const {
  BodySettings s;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.useGravity = rb.useGravity;
  s.isKinematic = rb.isKinematic;
  s.constraints = rb.constraints;
  s.mode = rb.collisionDetectionMode;
  return s;
}

btTransform WorldImpl::TransformPose(const BodyRecord& b) const {
  const WorldPose w = WorldPose::Of(*b.component->transform());
  return Pose(w.position, w.rotation);
}

void WorldImpl::AddBody(Rigidbody* rb) {
  if (rb->_record) return;
  std::unique_ptr<BodyRecord> rec;
  if (_freeBodies.empty()) {
    rec = std::make_unique<BodyRecord>();
  } else {
    // A fresh record that keeps its lists' storage.
    rec = std::move(_freeBodies.back());
    _freeBodies.pop_back();
    std::vector<ColliderRecord*> colliders = std::move(rec->colliders), solids = std::move(rec->solids);
    std::vector<BodyRecord::RetiredShape> retired = std::move(rec->retiredShapes);
    *rec = BodyRecord();
    rec->colliders = std::move(colliders);
    rec->solids = std::move(solids);
    rec->retiredShapes = std::move(retired);
  }
  BodyRecord& b = *rec;
  b.component = rb;
  b.id = ++_nextSerial;
  b.owner.body = &b;
  // Mass 1 and the empty shape are just the start: ConfigureBody sets the mass, and the colliders
  // queued below bring the shape at the next rebuild.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &_emptyShape, btVector3(1, 1, 1));
  info.m_friction = kFriction;
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b.owner);
  // Otherwise addRigidBody would overwrite the body's own gravity with the world's zero.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Room for the usual one collider, made with the body rather than when a collider first leaves it.
  b.colliders.reserve(1);
  b.solids.reserve(1);
  b.retiredShapes.reserve(1);
  Transform* t = rb->transform();
  b.lastPosition = t->position();
  b.lastRotation = t->rotation();
  b.appliedScale = t->lossyScale();
  const btTransform pose = Pose(b.lastPosition, b.lastRotation);
  b.body->setWorldTransform(pose);
  // Bullet works out a kinematic body's velocity from this earlier pose; left at the origin, it
  // would look like a sudden jump.
  b.body->setInterpolationWorldTransform(pose);
  b.applied = SettingsOf(*rb);
  b.appliedDt = _dt;
  // Before addRigidBody, which looks at the static and kinematic flags to decide how the body is
  // kept.
  ConfigureBody(b);
  _world->addRigidBody(b.body.get(), b.applied.isKinematic ? kGroupKinematic : kGroupDynamic,
                       b.applied.isKinematic ? kMaskKinematic : kMaskDynamic);
  rb->_record = &b;
  _bodies.push_back(std::move(rec));

  // Colliders under the new body (its own and its children's without a body) join it.
  std::vector<Collider*> colliders;
  colliders.swap(_ownColliders);
  colliders.clear();
  CollectOwnColliders(rb->gameObject(), true, colliders);
  for (Collider* c : colliders) {
    ColliderRecord* cr = c->_record;
    // A pending collider will find the new body by itself. Others are released from their static
    // object or from a body higher up, since this one is now nearer.
    if (!cr || cr->pending) continue;
    if (cr->body)
      DetachFromBody(*cr);
    else
      RemoveStatic(*cr);
    cr->pending = true;
    _pending.push_back(cr);
  }
  colliders.clear();
  _ownColliders.swap(colliders);
}

void WorldImpl::RemoveBody(Rigidbody* rb) {
  BodyRecord* b = rb->_record;
  if (!b) return;
  // Joints and contacts are dealt with while the body is still in the world, because both refer to
  // it.
  DropJointsOf(*b);
  WakeTouching(b->body.get());
  // Its colliders look for another body up the hierarchy, or become static.
  std::vector<ColliderRecord*> attached;
  attached.swap(_leaving);
  // A copy, because DetachFromBody erases from b->colliders.
  attached.assign(b->colliders.begin(), b->colliders.end());
  for (ColliderRecord* c : attached) {
    DetachFromBody(*c);
    c->pending = true;
    _pending.push_back(c);
  }
  attached.clear();
  _leaving.swap(attached);
  _world->removeRigidBody(b->body.get());
  // Cleared before the queued colliders are resolved, so FindBodyFor no longer sees this body.
  rb->_record = nullptr;
  if (std::unique_ptr<BodyRecord> taken = TakeRecord(_bodies, b)) {
    // The body and its compound point at the retired shapes, so they go before those are pooled.
    taken->body.reset();
    taken->compound.reset();
    for (auto& retired : taken->retiredShapes) RetireShape(retired.scaled, std::move(retired.shape));
    taken->retiredShapes.clear();
    taken->colliders.clear();
    taken->solids.clear();
    _freeBodies.push_back(std::move(taken));
  }
}

void WorldImpl::PrepareBody(BodyRecord& b) {
  // The order matters: resolving may attach colliders and mark the shape dirty, and settings come
  // before the rebuild so that it configures the body with current values. Callers such as
  // AddForce then act on the right mass and inertia.
  ResolvePending();
  ApplySettings(b);
  if (b.shapeDirty) RebuildBody(b);
}

void WorldImpl::ApplyCcd(BodyRecord& b) {
  const bool wanted = b.applied.mode != CollisionDetectionMode::Discrete && !b.applied.isKinematic;
  if (wanted && b.solids.size() == 1 && b.solids[0]) {
    // Sweep a sphere a little smaller than the shape along any motion longer than half its size.
    const float r = InnerRadius(b.solids[0]->scaled);
    // A unit cube has an inner radius of 0.5: it is swept with a sphere of 0.45 once it moves more
    // than 0.25 in a step.
    b.body->setCcdMotionThreshold(r * 0.5f);
    b.body->setCcdSweptSphereRadius(r * 0.9f);
    return;
  }
  if (wanted && b.solids.size() > 1 && !b.reportedCcd) {
    Log::WarningF(
        "Rigidbody '{}': continuous collision detection needs a single solid collider; this body steps discretely",
        b.component->name());
    b.reportedCcd = true;
  }
  b.body->setCcdMotionThreshold(0);
  b.body->setCcdSweptSphereRadius(0);
}

void WorldImpl::ConfigureBody(BodyRecord& b) {
  btRigidBody& body = *b.body;
  const BodySettings& s = b.applied;
  if (s.isKinematic) {
    // Zero mass makes Bullet set the static flag, so the flags are corrected after this call.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    const float mass = std::isfinite(s.mass) && s.mass > kMinimumMass ? s.mass : kMinimumMass;
    btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);  // a unit box, for a body without solid colliders
    // Needs the final shape, so callers set it first; the empty shape has no inertia to offer.
    if (body.getCollisionShape() != &_emptyShape) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.setCollisionFlags(body.getCollisionFlags() &
                           ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    // DISABLE_DEACTIVATION is left over from being kinematic; the plain setter refuses to leave
    // it, and the body could not sleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  // setMassProps changes the inertia in body axes; the world-space tensor has to be worked out
  // again from it.
  body.updateInertiaTensor();
  body.setGravity(s.useGravity && !s.isKinematic ? ToBt(_gravity) : btVector3(0, 0, 0));
  body.setDamping(DampingFor(s.drag, b.appliedDt), DampingFor(s.angularDrag, b.appliedDt));

  using C = RigidbodyConstraints;
  auto keep = [&](C bit) { return HasAny(s.constraints, bit) ? 0.0f : 1.0f; };
  const btVector3 linear(keep(C::FreezePositionX), keep(C::FreezePositionY), keep(C::FreezePositionZ));
  const btVector3 angular(keep(C::FreezeRotationX), keep(C::FreezeRotationY), keep(C::FreezeRotationZ));
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  // A frozen axis also stops moving now, not only from the next push.
  body.setLinearVelocity(body.getLinearVelocity() * linear);
  body.setAngularVelocity(body.getAngularVelocity() * angular);
  ApplyCcd(b);
}

void WorldImpl::ApplySettings(BodyRecord& b) {
  const BodySettings now = SettingsOf(*b.component);
  if (now == b.applied && b.appliedDt == _dt) return;
  if (now.mass != b.applied.mass && !(std::isfinite(now.mass) && now.mass > kMinimumMass))
    Log::WarningF("Rigidbody '{}': mass must be above 0 (got {}); using {}", b.component->name(), now.mass,
                  kMinimumMass);
  // Bullet fixes group, mask and its list of moving bodies on insertion, so a change of kind means
  // taking the body out and in again.
  const bool kindChanged = now.isKinematic != b.applied.isKinematic;
  b.applied = now;
  b.appliedDt = _dt;
  if (kindChanged) {
    ReaddBody(b);
  } else {
    ConfigureBody(b);
    b.body->activate(true);
  }
}

void WorldImpl::ReaddBody(BodyRecord& b) {
  DropJointsOf(b);
  const btVector3 v = b.body->getLinearVelocity();
  const btVector3 w = b.body->getAngularVelocity();
  _world->removeRigidBody(b.body.get());
  ConfigureBody(b);
  if (!b.applied.isKinematic) {
    b.body->setLinearVelocity(v * b.body->getLinearFactor());
    b.body->setAngularVelocity(w * b.body->getAngularFactor());
  }
  _world->addRigidBody(b.body.get(), b.applied.isKinematic ? kGroupKinematic : kGroupDynamic,
                       b.applied.isKinematic ? kMaskKinematic : kMaskDynamic);
  b.body->activate(true);
}

bool WorldImpl::ChildrenMoved(BodyRecord& b) const {
  const Transform* bt = b.component->transform();
  if (!(bt->lossyScale() == b.appliedScale)) return true;
  const GameObject* own = b.component->gameObject();
  btTransform inverse;
  bool haveInverse = false;
  for (const ColliderRecord* c : b.colliders) {
    const Collider& col = *c->component;
    if (!(col.shape() == c->applied) || col.isTrigger != c->appliedTrigger) return true;
    // Colliders on the body's own object cannot move against it; their scale was covered by the
    // first test.
    if (col.gameObject() == own) continue;
    const WorldPose placed = WorldPose::Of(*col.transform());
    if (!(placed.scale == c->appliedScale)) return true;
    if (!haveInverse) {
      inverse = TransformPose(b).inverse();
      haveInverse = true;
    }
    // Compared with tolerance: recomputed poses differ in the last digits, and a false alarm would
    // cost a rebuild.
    if (!SamePose(inverse * ColliderPose(placed, *c), c->localInBody)) return true;
  }
  return false;
}

void WorldImpl::RebuildBody(BodyRecord& b) {
  DropJointsOf(b);
  WakeTouching(b.body.get());
  const btVector3 v = b.body->getLinearVelocity();
  const btVector3 w = b.body->getAngularVelocity();
  _world->removeRigidBody(b.body.get());
  // The body lets go of its old shape before the compound and the retired shapes are released, and
  // before BuildShape pools the shapes of colliders that stay.
  b.body->setCollisionShape(&_emptyShape);
  b.compound.reset();
  for (auto& retired : b.retiredShapes) RetireShape(retired.scaled, std::move(retired.shape));
  b.retiredShapes.clear();

  const btTransform pose = TransformPose(b);
  const btTransform inverse = pose.inverse();
  b.appliedScale = b.component->transform()->lossyScale();
  b.solids.clear();
  for (ColliderRecord* c : b.colliders) {
    if (c->objectInWorld) _world->removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    c->object.reset();
    BuildShape(*c, c->component->transform()->lossyScale());
    c->localInBody = inverse * ColliderPose(*c);
    if (!c->appliedTrigger) {
      b.solids.push_back(c);
      continue;
    }
    // A trigger of a body is its own object that travels with the body and pushes nothing.
    c->object = std::make_unique<btCollisionObject>();
    c->object->setCollisionShape(c->shape.get());
    c->object->setUserPointer(&c->owner);
    c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c->object->forceActivationState(DISABLE_DEACTIVATION);
    c->object->setWorldTransform(pose * c->localInBody);
    _world->addCollisionObject(c->object.get(), kGroupBodyTrigger, kMaskBodyTrigger);
    c->objectInWorld = true;
  }

  // One solid collider is the body's shape itself (so continuous detection can sweep it); more make a
  // compound around the transform's origin.
  const btTransform oldOffset = b.offset;
  if (b.solids.empty()) {
    b.offset = btTransform::getIdentity();
  } else if (b.solids.size() == 1) {
    // Bullet puts the centre of mass at the body's origin. A lone collider centred at (0, 1, 0)
    // thus gives an offset of (0, 1, 0) and balances there; a compound balances around the
    // transform's origin.
    b.offset = b.solids[0]->localInBody;
    b.body->setCollisionShape(b.solids[0]->shape.get());
  } else {
    b.offset = btTransform::getIdentity();
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    for (ColliderRecord* c : b.solids) b.compound->addChildShape(c->localInBody, c->shape.get());
    b.body->setCollisionShape(b.compound.get());
  }
  const btTransform world = pose * b.offset;
  b.body->setWorldTransform(world);
  b.body->setInterpolationWorldTransform(world);
  b.lastPosition = b.component->transform()->position();
  b.lastRotation = b.component->transform()->rotation();
  // Follows the new shape and the solids list, which inertia and continuous detection are worked
  // out from.
  ConfigureBody(b);
  if (!b.applied.isKinematic) {
    b.body->setLinearVelocity(v * b.body->getLinearFactor());
    b.body->setAngularVelocity(w * b.body->getAngularFactor());
  }
  _world->addRigidBody(b.body.get(), b.applied.isKinematic ? kGroupKinematic : kGroupDynamic,
                       b.applied.isKinematic ? kMaskKinematic : kMaskDynamic);
  b.body->activate(true);
  b.shapeDirty = false;
  // Raised just for real changes of the offset, not for rounding noise, so a rebuild with the same
  // colliders leaves it as it was.
  if (!SamePose(oldOffset, b.offset)) b.offsetVersion++;
}

}  // namespace engine::physics_detail
