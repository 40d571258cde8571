// One fixed step: transforms to the simulation, the step, poses back to the transforms, contact hooks.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/physics/detail/WorldPose.h"

namespace engine::physics_detail {
namespace {

// Solid colliders count as touching within this gap (Bullet keeps points a little apart); triggers only
// once they overlap.
constexpr float kContactOffset = 0.01f;

int Depth(const Transform* t) {
  int d = 0;
  for (t = t->parent(); t; t = t->parent()) ++d;
  return d;
}

// `scratch` lends its storage; a call made from inside a hook finds it taken and uses its own.
template <uint32_t Bit, class Call>
void CallHooks(GameObject* go, std::vector<Ref<Behaviour>>& scratch, Call&& call) {
  if (!go || !go->activeInHierarchy() || go->isDestroyRequested()) return;
  // Hooks may add, disable or destroy components: take weak references first.
  std::vector<Ref<Behaviour>> targets;
  targets.swap(scratch);
  targets.clear();
  for (auto& c : go->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && (b->hookMask() & Bit)) targets.emplace_back(b);
  for (auto& r : targets) {
    Behaviour* b = r.Get();
    if (!b || !b->isActiveAndEnabled() || b->isDestroyRequested() || b->gameObject()->isDestroyRequested()) continue;
    call(b);
  }
  targets.clear();
  if (targets.capacity() > scratch.capacity()) scratch.swap(targets);
}

}  // namespace

void WorldImpl::Step(float dt) {
  if (_stepping) return;  // a contact hook that runs frames does not step the world inside its own step
  _stepping = true;
  _dt = dt;
  PreStep(dt);
  // One step of exactly dt: the engine already runs physics at its fixed rate.
  _world->stepSimulation(dt, 0, dt);
  ++_steps;
  WriteBack();
  CollectContacts();
  DispatchContacts();
  _stepping = false;
}

void WorldImpl::PreStep(float) {
  ResolvePending();
  for (auto& b : _bodies) {
    ApplySettings(*b);
    if (!b->shapeDirty && ChildrenMoved(*b)) b->shapeDirty = true;
    if (b->shapeDirty) RebuildBody(*b);
  }
  for (auto& c : _colliders)
    if (!c->body && !c->pending) SyncStatic(*c);
  SyncJoints();
  for (auto& b : _bodies) PushPose(*b);
}

void WorldImpl::PushPose(BodyRecord& b) {
  b.awakeBeforeStep = b.body->isActive();
  const WorldPose now = WorldPose::Of(*b.component->transform());
  Vector3 p = now.position;
  Quaternion q = now.rotation;
  if (b.applied.isKinematic) {
    const bool moving = b.hasMovePosition || b.hasMoveRotation;
    if (b.hasMovePosition) p = b.movePosition;
    if (b.hasMoveRotation) q = b.moveRotation;
    if (!moving && p == b.lastPosition && q == b.lastRotation) return;
    const btTransform pose = Pose(p, q);
    b.body->setWorldTransform(pose * b.offset);
    // A move carries velocity into what it pushes; setting the transform teleports.
    if (!moving) b.body->setInterpolationWorldTransform(pose * b.offset);
    if (!moving) {
      b.lastPosition = p;
      b.lastRotation = q;
    }
    PlaceBodyTriggers(b, pose);
    return;
  }
  if (p == b.lastPosition && q == b.lastRotation) return;
  // Game code moved the transform of a dynamic body: teleport it there, keeping its velocity.
  const btTransform pose = Pose(p, q);
  b.body->setWorldTransform(pose * b.offset);
  b.body->setInterpolationWorldTransform(pose * b.offset);
  b.body->activate(true);
  b.lastPosition = p;
  b.lastRotation = q;
  PlaceBodyTriggers(b, pose);
}

void WorldImpl::WriteBack() {
  _writeOrder.clear();
  for (size_t i = 0; i < _bodies.size(); ++i) {
    BodyRecord* b = _bodies[i].get();
    // A body that fell asleep in this step still moved in it.
    const bool write = b->applied.isKinematic ? (b->hasMovePosition || b->hasMoveRotation)
                                              : (b->awakeBeforeStep || b->body->isActive());
    if (write) _writeOrder.push_back({Depth(b->component->transform()), static_cast<uint32_t>(i), b});
  }
  // Parents first, so a child body's world pose is not moved again by its parent's write; equal depths
  // keep the bodies' order.
  std::sort(_writeOrder.begin(), _writeOrder.end(), [](const WriteEntry& x, const WriteEntry& y) {
    return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
  });
  for (const WriteEntry& entry : _writeOrder) {
    BodyRecord* b = entry.body;
    Transform* t = b->component->transform();
    btTransform pose;
    if (b->applied.isKinematic) {
      WorldPose current;
      if (!b->hasMovePosition || !b->hasMoveRotation) current = WorldPose::Of(*t);
      pose = Pose(b->hasMovePosition ? b->movePosition : current.position,
                  b->hasMoveRotation ? b->moveRotation : current.rotation);
      b->hasMovePosition = b->hasMoveRotation = false;
    } else {
      pose = b->body->getWorldTransform() * b->offset.inverse();
    }
    // What SetRotation and SetPosition would store, from the parent's placement worked out once.
    const Quaternion worldRotation = FromBt(pose.getRotation());
    const Vector3 worldPosition = FromBt(pose.getOrigin());
    if (const Transform* parent = t->parent()) {
      const WorldPose parentPose = WorldPose::Of(*parent);
      t->SetLocalRotation(parentPose.LocalRotationFor(worldRotation));
      t->SetLocalPosition(parentPose.LocalPositionFor(worldPosition));
      // What the transform reads back, so that the next step sees no outside move.
      const WorldPose readBack = parentPose.Child(*t);
      b->lastPosition = readBack.position;
      b->lastRotation = readBack.rotation;
    } else {
      t->SetLocalRotation(worldRotation);
      t->SetLocalPosition(worldPosition);
      b->lastPosition = worldPosition;
      b->lastRotation = worldRotation;
    }
    PlaceBodyTriggers(*b, pose);
  }
}

ColliderRecord* WorldImpl::ColliderAt(const btCollisionObject* obj, int childIndex) const {
  auto* owner = static_cast<const Owner*>(obj->getUserPointer());
  if (!owner) return nullptr;
  if (owner->collider) return owner->collider;
  const BodyRecord* b = owner->body;
  if (!b || b->solids.empty()) return nullptr;
  if (b->solids.size() > 1 && childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids.size())
    return b->solids[static_cast<size_t>(childIndex)];
  return b->solids[0];
}

void WorldImpl::CollectContacts() {
  _found.clear();
  const int manifolds = _dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderRecord* a = ColliderAt(m->getBody0(), pt.m_index0);
      ColliderRecord* b = ColliderAt(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b) continue;
      const bool trigger = a->appliedTrigger || b->appliedTrigger;
      // Touching, or pushed apart by the solver in this step (a contact that closed within it).
      const bool met =
          trigger ? pt.getDistance() < 0.0f : pt.getDistance() < kContactOffset || pt.getAppliedImpulse() > 0.0f;
      if (!met) continue;
      const Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      if (a->serial > b->serial) std::swap(a, b);
      _found.push_back({{a->serial, b->serial}, static_cast<uint32_t>(_found.size()), a, b, point});
    }
  }
}

void WorldImpl::DispatchContacts() {
  // The first point of each pair (in Bullet's order) stands for it.
  std::sort(_found.begin(), _found.end(),
            [](const Found& x, const Found& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
  _touchingNext.clear();
  _events.clear();
  for (size_t i = 0; i < _found.size(); ++i) {
    const Found& f = _found[i];
    if (i > 0 && _found[i - 1].key == f.key) continue;
    _touchingNext.push_back(f.key);
    if (std::binary_search(_touching.begin(), _touching.end(), f.key)) continue;
    Event e;
    e.a = f.a->component;
    e.b = f.b->component;
    if (f.a->body) e.bodyA = f.a->body->component->gameObject();
    if (f.b->body) e.bodyB = f.b->body->component->gameObject();
    e.point = f.point;
    e.trigger = f.a->appliedTrigger || f.b->appliedTrigger;
    _events.push_back(std::move(e));
  }
  _touching.swap(_touchingNext);

  // Hooks run after the bookkeeping: they may enable, disable, move or destroy bodies and colliders.
  std::vector<Event> events;
  events.swap(_events);
  for (const Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = (side == 0 ? e.a : e.b).Get();
      Collider* other = (side == 0 ? e.b : e.a).Get();
      if (!self || !other) continue;
      GameObject* bodyObject = (side == 0 ? e.bodyA : e.bodyB).Get();
      GameObject* targets[2] = {self->gameObject(), bodyObject != self->gameObject() ? bodyObject : nullptr};
      for (GameObject* go : targets) {
        if (e.trigger) {
          CallHooks<kHookTrigger>(go, _hookTargets, [&](Behaviour* b) {
            if (Collider* o = (side == 0 ? e.b : e.a).Get()) b->OnTriggerEnter(o);
          });
        } else {
          CallHooks<kHookCollision>(go, _hookTargets, [&](Behaviour* b) {
            Collider* o = (side == 0 ? e.b : e.a).Get();
            if (!o) return;
            Collision c;
            c.collider = o;
            c.gameObject = o->gameObject();
            c.point = e.point;
            b->OnCollisionEnter(c);
          });
        }
      }
    }
  }
  events.clear();
  if (_events.empty()) _events.swap(events);  // keep the capacity
}

}  // namespace engine::physics_detail
