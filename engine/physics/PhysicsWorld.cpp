/*
 * Mirrors colliders, rigid bodies and joints on transforms into a Bullet dynamics world and writes
 * the simulated poses back. Adding, removing or changing a component mostly sets dirty flags;
 * Flush later does the rebuilding in a fixed order: colliders, static groups, compounds and mass,
 * joints, then the body order. Step runs transform sync, wheels, forces, Bullet, joint breaks,
 * write-back and contacts in turn. Poses live in two frames: a body's transform pose, and Bullet's
 * centre-of-mass frame, which is that pose times comFrame. PhysicsWorld is the front that checks
 * arguments and passes calls on to WorldImpl.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/detail/Internal.h"

namespace Engine {
namespace detail {
namespace {

// Speeds, linear and angular, under which Bullet may start to put a body to sleep; AddBody hands
// both to setSleepingThresholds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Bitwise-strict on purpose: it answers whether a transform still holds the values last read from
// it. Tolerance is left to SamePose. A NaN component compares unequal, so such a pose counts as
// changed.
bool Exactly(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Exactly(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// The first registered body on the collider's object or its parents.
Rigidbody* FindBody(const Collider& c) {
  // The walk starts at the collider's own object. A Rigidbody without a BodyState is not
  // registered, so it is passed over and the search goes on to the next component and then up the
  // parents.
  for (const Transform* t = c.transform(); t; t = t->Parent())
    for (auto& comp : t->gameObject()->Components())
      if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && PhysicsAccess::State(*b)) return b;
  return nullptr;
}

// Climbs from the innermost wrapper outwards until a shape carries a user pointer, which is its
// Collider. A body's compound has a null pointer, set in AddBody, so the climb cannot end on it;
// null comes back when nothing on the way belongs to a collider.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent)
    if (w->getCollisionShape() && w->getCollisionShape()->getUserPointer())
      return static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
  return nullptr;
}

// An object without an Actor, such as the fixed body of world-anchored joints, is no group.
bool IsGroup(const btCollisionObject* o) {
  const auto* a = static_cast<const Actor*>(o->getUserPointer());
  return a && a->kind == Actor::Kind::Merged;
}

// A contact point keeps its place on each side relative to that side's object; on a merged collider
// that is the cell, which stands at the origin. Stored as it reads back through the collider's own
// frame, the point refreshes each step exactly as it would on the collider as an object of its own.
void AsOnItsOwn(const btCollisionObjectWrapper* w, const btVector3& world, btVector3& local) {
  if (!IsGroup(w->getCollisionObject())) return;
  // In exact arithmetic the round trip through this frame gives the same point back. What it
  // changes is the rounding, and that is what has to match a collider standing on its own.
  const btTransform& frame = w->getWorldTransform();  // the child's
  local = frame(frame.invXform(world));
}

// Friction and bounce per contact point, from the materials of the two colliders that touch. Static
// friction holds while the surfaces barely slide.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  // Stands in on a side where no collider is found, so the combining below needs no special case.
  static const PhysicMaterial defaultMaterial;
  Collider* c0 = ColliderOfWrapper(w0);
  Collider* c1 = ColliderOfWrapper(w1);
  const PhysicMaterial& m0 = c0 ? c0->EffectiveMaterial() : defaultMaterial;
  const PhysicMaterial& m1 = c1 ? c1->EffectiveMaterial() : defaultMaterial;
  // Velocity of A relative to B at the contact. A side that is not a btRigidBody adds nothing and
  // so counts as standing still.
  btVector3 v(0, 0, 0);
  if (const auto* b0 = btRigidBody::upcast(w0->getCollisionObject()))
    v += b0->getVelocityInLocalPoint(cp.getPositionWorldOnA() - b0->getCenterOfMassPosition());
  if (const auto* b1 = btRigidBody::upcast(w1->getCollisionObject()))
    v -= b1->getVelocityInLocalPoint(cp.getPositionWorldOnB() - b1->getCenterOfMassPosition());
  btVector3 n = cp.m_normalWorldOnB;
  // Taking out the part along the normal leaves the sliding speed. With v = (0.3, -2, 0) and n =
  // (0, 1, 0), the rest is (0.3, 0, 0); its squared length 0.09 is above 0.01, so dynamic friction
  // applies. The limit is a speed of 0.1, compared squared to spare the root.
  btVector3 tangential = v - n * n.dot(v);
  bool sliding = tangential.length2() > 0.01f;
  float f0 = sliding ? m0.DynamicFriction() : m0.StaticFriction();
  float f1 = sliding ? m1.DynamicFriction() : m1.StaticFriction();
  cp.m_combinedFriction = PhysicMaterial::Combine(f0, f1, m0.FrictionCombine(), m1.FrictionCombine());
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(m0.Bounciness(), m1.Bounciness(), m0.BounceCombine(), m1.BounceCombine());
  // Overwrites the local points Bullet has already filled in; for objects that are not groups both
  // calls leave them alone.
  AsOnItsOwn(w0, cp.m_positionWorldOnA, cp.m_localPointA);
  AsOnItsOwn(w1, cp.m_positionWorldOnB, cp.m_localPointB);
  return true;
}

// The compound children Bullet is about to collide, with the group each belongs to (null for one
// not merged), for the dispatcher's breaking distance. Only the step's own compound contacts make
// manifolds for a group's object, each right after this hook named its pair; it is cleared around
// the step so nothing older is read.
struct ChildPair {
  // Index i of both arrays describes the same side of the pair. Which side comes first is the
  // hook's order, which need not be the manifold's.
  const btCollisionShape* shapes[2] = {nullptr, nullptr};
  const StaticGroup* groups[2] = {nullptr, nullptr};
};
// The hooks are plain global functions with no world to keep state in; one copy per thread keeps
// worlds stepped on different threads from reading one another's pair.
thread_local ChildPair currentChildren;

// Pairs of compound children go through the layer matrix and the ignored pairs one by one.
bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
  // Bullet's broadphase filter judged the whole objects; this decides for two single children
  // inside them. A shape without a collider, or a first collider without a state, passes and
  // leaves the recorded pair as it was.
  auto* c0 = static_cast<Collider*>(s0->getUserPointer());
  auto* c1 = static_cast<Collider*>(s1->getUserPointer());
  if (!c0 || !c1) return true;
  ColliderState* st = PhysicsAccess::State(*c0);
  if (!st || !st->world) return true;
  if (!st->world->CollidersMayInteract(*c0, *c1)) return false;
  // Recorded after the pair was accepted, so a refused pair leaves no shapes behind for
  // getNewManifold to pick up.
  currentChildren = {{s0, s1}, {st->group, PhysicsAccess::State(*c1)->group}};
  return true;
}

// Kinematic, since code places a follower and the solver must not; without contact response, since
// it reports overlaps and pushes nothing.
constexpr int kFollowerFlags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

// The shape's offset lies in the collider's space, so it turns with q before being added. With p =
// (1, 0, 0), q a half turn about y and an offset of (0, 0, 1), the origin lands at (1, 0, -1).
btTransform FrameFrom(Vector3 p, Quaternion q, const ShapeDesc& d) {
  return MakeTransform(p + q * d.offset, q * d.rotation);
}

// Number of ancestors: a root gives 0, its direct child 1. Flush sorts bodies by it.
int Depth(const Transform* t) {
  int d = 0;
  for (t = t->Parent(); t; t = t->Parent()) ++d;
  return d;
}

}  // namespace

// The breaking distance comes from the size of a shape. A group's compound spans many colliders,
// so its own size would keep contact points alive too far apart; the child that is touching is
// measured instead.
btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
  // Without a group on either side the distance the base class chose stands.
  if (!IsGroup(b0) && !IsGroup(b1)) return m;
  auto threshold = [](const btCollisionObject* o) {
    const btCollisionShape* shape = o->getCollisionShape();
    // Matched by group and not by position, because b0 and b1 may come in the other order than the
    // hook saw them. When neither slot matches, the group's own shape is measured.
    if (IsGroup(o))
      for (int i = 0; i < 2; ++i)
        if (currentChildren.groups[i] == static_cast<const Actor*>(o->getUserPointer())->group)
          shape = currentChildren.shapes[i];
    return shape->getContactBreakingThreshold(gContactBreakingThreshold);
  };
  // The stricter of the two sides decides.
  m->setContactBreakingThreshold(std::min(threshold(b0), threshold(b1)));
  // Used up: a later manifold that no hook announced must not take these shapes for its own.
  currentChildren = {};
  return m;
}

// Null when no world is current, so callers have to test the result.
WorldImpl* CurrentImpl() {
  World* w = World::Current();
  return w ? &PhysicsAccess::Impl(w->GetSystem<PhysicsWorld>()) : nullptr;
}

// Tests the sums, not whether something was added: an impulse of 2 and one of -2 on the same axis
// leave nothing to apply.
bool BodyState::HasAccumulated() const {
  auto zero = [](Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; };
  return !(zero(force) && zero(acceleration) && zero(impulse) && zero(velocityChange) && zero(torque) &&
           zero(angularAcceleration) && zero(angularImpulse) && zero(angularVelocityChange));
}

// Clears the wake request along with the sums it belongs to, so a request does not outlast the
// step that read it.
void BodyState::ClearAccumulated() {
  force = acceleration = impulse = velocityChange = {};
  torque = angularAcceleration = angularImpulse = angularVelocityChange = {};
  wakeRequested = false;
}

// Bullet asks this when a pair is about to be formed and then keeps the pair. A change to layers
// or ignored pairs therefore shows for existing pairs after RefreshProxy. For compounds it is a
// coarse test; ChildShapesMayTouch settles the single children.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* a0 = static_cast<const Actor*>(o0->getUserPointer());
  auto* a1 = static_cast<const Actor*>(o1->getUserPointer());
  if (!a0 || !a1) return true;  // the fixed body of world-anchored joints
  return world->MayInteract(*a0, *a1);
}

// ---- construction -------------------------------------------------------------------------------

WorldImpl::WorldImpl(World& w)
    : world(w), dispatcher(&configuration), dynamics(&dispatcher, &broadphase, &solver, &configuration) {
  // Row x holds a bit y for each layer that x collides with; at the start all layers meet all.
  // IgnoreLayerCollision writes both directions, which keeps the matrix symmetric.
  layerMatrix.fill(0xffffffffu);
  filter.world = this;
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(ToBt(gravity));
  // Bullet then refreshes the bounds of active objects alone. Code here that moves a static or
  // sleeping object has to call updateSingleAabb itself, or the broadphase goes on using the old
  // place.
  dynamics.setForceUpdateAllAabbs(false);
  // Stateless hooks, the same for every world.
  gContactAddedCallback = &CombineMaterials;
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
}

// Bullet holds plain pointers to objects owned by the component states, so everything leaves the
// dynamics world first and the states are freed afterwards. Joints go first, because removing a
// constraint also unlinks it from its two bodies, which must still exist.
WorldImpl::~WorldImpl() {
  // Components outlive the world only when it goes first; cut them loose without touching Bullet twice.
  for (Joint* j : joints)
    if (auto& js = PhysicsAccess::Slot(*j)) {
      if (js->constraint) dynamics.removeConstraint(js->constraint.get());
      js.reset();
    }
  for (Collider* c : colliders) {
    if (!c) continue;
    ColliderState* st = PhysicsAccess::State(*c);
    if (st && st->object) dynamics.removeCollisionObject(st->object.get());
  }
  // A group may exist without being in the world; such a one has nothing to remove.
  for (auto& [key, group] : groups)
    if (group->inWorld) dynamics.removeCollisionObject(group->object.get());
  for (Rigidbody* b : bodies)
    if (BodyState* bs = PhysicsAccess::State(*b)) dynamics.removeRigidBody(bs->body.get());
  // The compounds point at shapes the colliders own, so body states go before collider states.
  for (Rigidbody* b : bodies) PhysicsAccess::Slot(*b).reset();
  for (Collider* c : colliders)
    if (c) PhysicsAccess::Slot(*c).reset();
  groups.clear();
}

// ---- registration -------------------------------------------------------------------------------

void WorldImpl::AddCollider(Collider& c) {
  // Sets up bookkeeping but no shape and no Bullet object; the queue entry made at the end has
  // Flush build those. The state has to be in its slot by then, because MarkDirty ignores a
  // collider without one.
  auto& st = PhysicsAccess::Slot(c);
  st = std::make_unique<ColliderState>();
  st->world = this;
  st->owner = &c;
  st->gameObject = c.gameObject();
  st->transform = c.transform();
  // Two parallel lists, two positions: index is the place in colliders, stepIndex the place in
  // colliderStates. Flush renumbers them separately when it closes holes.
  st->index = colliders.size();
  st->stepIndex = colliderStates.size();
  st->layer = c.gameObject()->Layer();
  st->parent = c.transform()->Parent();
  st->root = c.transform()->Root();
  st->scale = c.transform()->LossyScale();
  colliders.push_back(&c);
  colliderStates.push_back(st.get());
  if (auto* w = dynamic_cast<WheelCollider*>(&c)) {
    st->isWheel = true;
    wheels.push_back(w);
    PhysicsAccess::Wheel(*w) = std::make_unique<WheelState>();
  }
  MarkDirty(c);
}

// Works in two halves: first the collider vanishes from all bookkeeping, then the other side and,
// where due, the collider itself hear the exit. Callbacks can run user code that changes the
// world, so they must meet a finished state. A second call finds no state and returns.
void WorldImpl::RemoveCollider(Collider& c) {
  auto& st = PhysicsAccess::Slot(c);
  if (!st) return;
  // Take the collider out completely before any exit callback can run.
  std::vector<PairRecord> leaving;
  int id = c.GetInstanceID();
  // Records are moved out of the map before the callbacks, so iteration here cannot be disturbed
  // by them.
  for (auto it = contacts.begin(); it != contacts.end();) {
    if (it->first.lo == id || it->first.hi == id) {
      leaving.push_back(std::move(it->second));
      it = contacts.erase(it);
    } else {
      ++it;
    }
  }
  // Has to precede the reset below, as it reads mode, body and object from the state.
  Detach(c, true);
  if (st->isWheel) std::erase(wheels, static_cast<WheelCollider*>(&c));
  if (st->inDirtyList) std::erase(dirtyColliders, &c);
  // Leaves null holes instead of erasing, so the indices kept by other colliders stay right until
  // Flush compacts the lists. Loops over these lists must skip nulls until then.
  colliders[st->index] = nullptr;
  colliderStates[st->stepIndex] = nullptr;
  collidersHaveHoles = true;
  statesHaveHoles = true;
  // Ignored pairs are kept by instance id and last as long as both colliders stay registered; a
  // collider that is switched off and on again starts without them.
  for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();)
    it = (it->first == id || it->second == id) ? ignoredPairs.erase(it) : std::next(it);
  st.reset();
  if (auto* w = dynamic_cast<WheelCollider*>(&c)) PhysicsAccess::Wheel(*w).reset();

  // Exits for the pairs it was in. Its own side hears them only while its object stays active (the
  // collider alone was switched off); a deactivated or destroyed object's components are going away.
  // A world that is ending calls no one back.
  if (world.IsDestroying()) return;
  for (PairRecord& r : leaving) {
    // The record is stored by lo and hi, not by who is leaving; these lines turn it into self and
    // other.
    bool selfIsLo = r.lo.Raw() == &c;
    Ref<Collider> selfRef = selfIsLo ? r.lo : r.hi;
    Ref<Collider> otherRef = selfIsLo ? r.hi : r.lo;
    bool selfAnnounced = selfIsLo ? r.announcedLo : r.announcedHi;
    bool otherAnnounced = selfIsLo ? r.announcedHi : r.announcedLo;
    Vector3 relOther = selfIsLo ? -r.relativeVelocityLo : r.relativeVelocityLo;  // seen from the other side
    // Both refs are tested again before each call, since an earlier callback may have destroyed
    // either collider. A side whose announced flag is not set gets no exit.
    if (otherAnnounced && selfRef && otherRef) {
      if (r.trigger)
        DeliverTrigger(*otherRef, *selfRef, 2);
      else
        DeliverCollision(*otherRef, *selfRef, nullptr, {}, relOther, 2, false);
    }
    if (selfAnnounced && selfRef && otherRef && selfRef->gameObject()->ActiveInHierarchy()) {
      if (r.trigger)
        DeliverTrigger(*selfRef, *otherRef, 2);
      else
        DeliverCollision(*selfRef, *otherRef, nullptr, {}, relOther, 2, true);
    }
  }
}

// Can be called repeatedly at no cost: inDirtyList keeps a collider from being queued twice. The
// rebuild itself waits for Flush.
void WorldImpl::MarkDirty(Collider& c) {
  ColliderState* st = PhysicsAccess::State(c);
  if (!st) return;
  st->dirty = true;
  if (!st->inDirtyList) {
    st->inDirtyList = true;
    dirtyColliders.push_back(&c);
  }
}

// Registers a body in an order that matters: the Bullet body is built, given mass and flags, then
// velocities, and after that added to the world. Until it is added it has no broadphase handle,
// which the mass and flag helpers test for.
void WorldImpl::AddBody(Rigidbody& b) {
  auto& bs = PhysicsAccess::Slot(b);
  bs = std::make_unique<BodyState>();
  bs->world = this;
  bs->owner = &b;
  bs->compound = std::make_unique<btCompoundShape>(true, 0);
  // ColliderOfWrapper takes a non-null pointer for a Collider, so the compound must carry none.
  bs->compound->setUserPointer(nullptr);
  Transform* t = b.transform();
  // The transform's pose, not yet the centre-of-mass frame; RecomputeMass moves the Bullet body
  // once the centre is known.
  bs->pose = MakeTransform(t->Position(), t->Rotation());
  bs->depth = Depth(t);
  // Mass 1 and inertia (1, 1, 1) are placeholders that RecomputeMass replaces below.
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, bs->compound.get(), btVector3(1, 1, 1));
  info.m_startWorldTransform = bs->pose;
  // Bullet's own damping stays off because ApplyForces applies drag itself; both together would
  // slow a body twice.
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  info.m_friction = 0.6f;
  info.m_restitution = 0;
  bs->body = std::make_unique<btRigidBody>(info);
  bs->actor.kind = Actor::Kind::Body;
  bs->actor.body = &b;
  bs->body->setUserPointer(&bs->actor);
  bs->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  bs->lastGoodFrame = bs->pose;
  RecomputeMass(b);
  ApplyBodyFlags(b);
  // Velocities kept on the component while it had no Bullet body are handed over here. A kinematic
  // body does not take them, yet the stored values are cleared in both cases.
  if (!b.IsKinematic()) {
    Vector3& v = PhysicsAccess::StoredVelocity(b);
    Vector3& w = PhysicsAccess::StoredAngularVelocity(b);
    bs->body->setLinearVelocity(ToBt(v));
    bs->body->setAngularVelocity(ToBt(w));
  }
  PhysicsAccess::StoredVelocity(b) = {};
  PhysicsAccess::StoredAngularVelocity(b) = {};
  dynamics.addRigidBody(bs->body.get());
  bodies.push_back(&b);
  bodiesDirty = true;
  // Only colliders at or below the new body can change hands.
  for (Collider* c : b.gameObject()->GetComponentsInChildren<Collider>(true)) MarkDirty(*c);
  bodyOrderDirty = true;
  jointsDirty = true;
  // A joint may be waiting for this very body, so all of them are looked at again.
  for (Joint* j : joints) PhysicsAccess::State(*j)->dirty = true;
}

// Undoes AddBody. Its colliders are not lost: they are set to Detached and queued, and the next
// Flush attaches them to a body further up or makes them static.
void WorldImpl::RemoveBody(Rigidbody& b) {
  auto& bs = PhysicsAccess::Slot(b);
  if (!bs) return;
  // Constraints refer to the Bullet body, so they go before it does.
  DropJointsOf(b);
  btVector3 mn, mx;
  // Read while the body still exists, for waking whatever rested on it at the end.
  bs->body->getAabb(mn, mx);
  // Done by hand instead of through Detach, which would erase from the list being walked and
  // rebuild the doomed compound once per child.
  for (Collider* c : bs->children) {
    ColliderState* cs = PhysicsAccess::State(*c);
    cs->mode = ColliderState::Mode::Detached;
    cs->body = nullptr;
    cs->childIndex = -1;
    MarkDirty(*c);
  }
  for (Collider* c : bs->attached) {
    ColliderState* cs = PhysicsAccess::State(*c);
    // A shapeless collider is in this list too and has no object.
    if (cs->object) {
      dynamics.removeCollisionObject(cs->object.get());
      cs->object.reset();
    }
    cs->mode = ColliderState::Mode::Detached;
    cs->body = nullptr;
    MarkDirty(*c);
  }
  dynamics.removeRigidBody(bs->body.get());
  std::erase(bodies, &b);
  std::erase(bodyOrder, &b);
  bs.reset();
  bodyOrderDirty = true;
  WakeAround(mn, mx);
}

// Makes no constraint yet; jointsDirty has the next Flush go through the joints, after bodies have
// their mass frames.
void WorldImpl::AddJoint(Joint& j) {
  auto& js = PhysicsAccess::Slot(j);
  js = std::make_unique<JointState>();
  js->world = this;
  js->owner = &j;
  joints.push_back(&j);
  jointsDirty = true;
}

// Does nothing for a joint that is not registered. The constraint leaves the dynamics world before
// the reset frees it.
void WorldImpl::RemoveJoint(Joint& j) {
  auto& js = PhysicsAccess::Slot(j);
  if (!js) return;
  if (js->constraint) dynamics.removeConstraint(js->constraint.get());
  std::erase(joints, &j);
  js.reset();
}

// The joints stay registered but lose their constraint and their pointer to the body, so none is
// left dangling when the body is freed. RebuildJoint handles them at the next Flush.
void WorldImpl::DropJointsOf(const Rigidbody& b) {
  for (Joint* j : joints) {
    JointState* js = PhysicsAccess::State(*j);
    if (js->bodyA != &b && js->bodyB != &b) continue;
    if (js->constraint) {
      dynamics.removeConstraint(js->constraint.get());
      js->constraint.reset();
    }
    // The body may be going for good; when it comes back the joint is made from where it stands then.
    if (js->bodyA == &b) js->bodyA = nullptr;
    if (js->bodyB == &b) js->bodyB = nullptr;
    js->framesKnown = false;
    js->dirty = true;
    jointsDirty = true;
  }
}

// ---- structure ----------------------------------------------------------------------------------

void WorldImpl::Flush() {
  // Called from several places, among them each step, so the case with nothing to do must stay
  // cheap. A new kind of pending work needs its flag tested here or it would wait until something
  // else is dirty.
  if (!collidersHaveHoles && !statesHaveHoles && !attachmentsDirty && dirtyColliders.empty() && dirtyGroups.empty() &&
      !bodiesDirty && !jointsDirty && !bodyOrderDirty)
    return;
  // Holes are closed first so that the loops below meet no null entries and the stored positions
  // are right.
  if (collidersHaveHoles) {
    std::erase(colliders, nullptr);
    for (std::size_t i = 0; i < colliders.size(); ++i) PhysicsAccess::State(*colliders[i])->index = i;
    collidersHaveHoles = false;
  }
  if (statesHaveHoles) {
    std::erase(colliderStates, nullptr);
    for (std::size_t i = 0; i < colliderStates.size(); ++i) colliderStates[i]->stepIndex = i;
    statesHaveHoles = false;
  }
  // Before the collider loop, because it puts more colliders in the queue.
  if (attachmentsDirty) ResolveAttachments();
  // Takes the queue away before walking it, since a rebuild may queue colliders again; the outer
  // loop goes round until nothing is left.
  while (!dirtyColliders.empty()) {
    std::vector<Collider*> list;
    list.swap(dirtyColliders);
    for (Collider* c : list) {
      ColliderState* st = PhysicsAccess::State(*c);
      // Skips an entry whose collider has lost its state or was already handled.
      if (!st || !st->inDirtyList) continue;
      st->inDirtyList = false;
      RebuildCollider(*c);
    }
  }
  // After the colliders, whose rebuilds join and leave groups.
  FinishGroups();
  bodiesDirty = false;
  for (Rigidbody* b : bodies) {
    BodyState* bs = PhysicsAccess::State(*b);
    // Compound before mass: rebuilding it sets massDirty and refreshes the child placements that
    // the mass calculation reads.
    if (bs->compoundDirty) RebuildCompound(*b);
    if (bs->massDirty) RecomputeMass(*b);
  }
  // After the mass, because a shifted centre of mass marks joints dirty in MoveComFrame. The flag
  // is cleared before the loop so that a rebuild can raise it again.
  if (jointsDirty) {
    jointsDirty = false;
    for (Joint* j : joints)
      if (PhysicsAccess::State(*j)->dirty) RebuildJoint(*j);
  }
  if (bodyOrderDirty) {
    bodyOrder = bodies;
    for (Rigidbody* b : bodyOrder) PhysicsAccess::State(*b)->depth = Depth(b->transform());
    // Shallow bodies come first, which WriteBack relies on. The stable sort keeps registration
    // order among equals, so the order is repeatable.
    std::stable_sort(bodyOrder.begin(), bodyOrder.end(), [](Rigidbody* x, Rigidbody* y) {
      return PhysicsAccess::State(*x)->depth < PhysicsAccess::State(*y)->depth;
    });
    bodyOrderDirty = false;
  }
}

// Asks for every collider which body it would belong to now and queues those whose answer differs
// from the stored one. Detached ones are queued as well, whatever the answer.
void WorldImpl::ResolveAttachments() {
  attachmentsDirty = false;
  for (Collider* c : colliders) {
    if (!c) continue;
    ColliderState* st = PhysicsAccess::State(*c);
    if (FindBody(*c) != st->body || st->mode == ColliderState::Mode::Detached) MarkDirty(*c);
  }
}

// Takes the collider out of its present place but keeps its shape, so RebuildCollider can reuse
// it. Afterwards the state is Detached with no body, ready for Attach.
void WorldImpl::Detach(Collider& c, bool wake) {
  ColliderState* st = PhysicsAccess::State(c);
  BodyState* bs = st->body ? PhysicsAccess::State(*st->body) : nullptr;
  switch (st->mode) {
    case ColliderState::Mode::Static:
    case ColliderState::Mode::Follower:
      if (st->object) {
        btVector3 mn, mx;
        // The bounds are needed for waking neighbours and can no longer be read once the object is
        // gone.
        st->object->getCollisionShape()->getAabb(st->object->getWorldTransform(), mn, mx);
        dynamics.removeCollisionObject(st->object.get());
        st->object.reset();
        if (wake) WakeAround(mn, mx);
      }
      if (bs) std::erase(bs->attached, &c);
      break;
    case ColliderState::Mode::Child:
      if (bs) {
        std::erase(bs->children, &c);
        // The compound must let go of the shape now: it may be freed next.
        RebuildCompound(*st->body);
        bs->body->activate(true);
      }
      break;
    case ColliderState::Mode::Shapeless:
      if (bs) std::erase(bs->attached, &c);
      break;
    case ColliderState::Mode::Merged:
      LeaveGroup(c, wake);
      break;
    case ColliderState::Mode::Detached:
      break;
  }
  // Common to all modes, including Detached itself, where nothing else was to be done.
  st->mode = ColliderState::Mode::Detached;
  st->body = nullptr;
  st->childIndex = -1;
}

namespace {

// The mode a collider takes: no shape leaves it detached (or shapeless on a body), no body makes
// it static, a trigger on a body follows it, a solid one on a body is part of the body's compound.
ColliderState::Mode WantedMode(bool hasShape, const Rigidbody* body, bool trigger) {
  using Mode = ColliderState::Mode;
  if (!hasShape) return body ? Mode::Shapeless : Mode::Detached;
  if (!body) return Mode::Static;
  return trigger ? Mode::Follower : Mode::Child;
}

// Rebuild stage 1: the shape as the collider describes it; a concave mesh on a body is used as its
// convex hull, with one warning.
ShapeDesc ShapeFor(Collider& c, ColliderState& st, const Rigidbody* body) {
  ShapeDesc desc = PhysicsAccess::Describe(c);
  if (body && desc.kind == ShapeDesc::Kind::ConcaveMesh) {
    if (!st.loggedConcave)
      Log::Warning("MeshCollider '{0}': a concave mesh cannot move with a body; its convex hull is used", c.Name());
    // The flag lives in the state, so a collider that is removed and added again may warn once
    // more.
    st.loggedConcave = true;
    desc.kind = ShapeDesc::Kind::ConvexMesh;
  }
  return desc;
}

}  // namespace

// Tries the cheap way first: resizing in place keeps contacts. Otherwise the collider is detached,
// gets a new shape if its description changed, and is attached in the mode that fits now.
void WorldImpl::RebuildCollider(Collider& c) {
  ColliderState* st = PhysicsAccess::State(c);
  st->dirty = false;
  Rigidbody* body = FindBody(c);
  ShapeDesc desc = ShapeFor(c, *st, body);
  bool hasShape = desc.kind != ShapeDesc::Kind::None;
  if (ResizeInPlace(c, desc, body, WantedMode(hasShape, body, c.IsTrigger()))) return;

  // Stage 3: off the old place, then a new shape when its description changed.
  st->srcRotation = Quaternion(0, 0, 0, 0);
  // Together with the zero quaternion above, which no real rotation equals, version 0 marks the
  // placement as unknown, so SyncCollider compares it afresh.
  st->placedVersion = 0;
  // Before a new shape is built, because the object or compound still points at the old one.
  Detach(c, true);
  // An unchanged description reuses the shape, as when a collider merely changes body. A failed
  // build counts as having no shape.
  if (hasShape && (!st->shape || !(desc == st->desc))) hasShape = BuildShape(*st, desc) && st->shape;
  if (!hasShape) {
    st->shape.reset();
    st->desc = desc;
  }
  // The mode is worked out again, since a failed build turns Static into Detached and Child or
  // Follower into Shapeless.
  Attach(c, body, WantedMode(hasShape && st->shape != nullptr, body, c.IsTrigger()));
}

bool WorldImpl::ResizeInPlace(Collider& c, const ShapeDesc& desc, Rigidbody* body, ColliderState::Mode want) {
  // Rebuild stage 2: same place, same kind of shape: resize in place and keep contacts.
  using Mode = ColliderState::Mode;
  ColliderState* st = PhysicsAccess::State(c);
  bool hasShape = desc.kind != ShapeDesc::Kind::None;
  BodyState* current = body ? PhysicsAccess::State(*body) : nullptr;
  // A child's index is good only while its compound is not waiting for a rebuild.
  bool childReady = st->mode != Mode::Child || (current && !current->compoundDirty && st->childIndex >= 0);
  // ResizeShape stands last because it alters the shape, which may happen only once the other
  // tests have passed. A merged collider fails the mode test, as WantedMode answers Static for it,
  // and so takes the full rebuild.
  if (!(want == st->mode && body == st->body && hasShape && childReady && c.IsTrigger() == st->trigger &&
        ResizeShape(*st, desc)))
    return false;
  Transform* t = c.transform();
  // Worked out anew even if the transform stood still, because the description may have a
  // different offset.
  btTransform frame = FrameFrom(t->Position(), t->Rotation(), desc);
  st->srcRotation = Quaternion(0, 0, 0, 0);
  st->placedVersion = 0;
  if (st->mode == Mode::Child) {
    BodyState* bs = PhysicsAccess::State(*body);
    // Placed is relative to the body's pose, while the compound's children are relative to the
    // centre of mass; comFrame's inverse leads from one to the other.
    st->placed = bs->pose.inverse() * frame;
    bs->compound->updateChildTransform(st->childIndex, bs->comFrame.inverse() * st->placed, true);
    dynamics.updateSingleAabb(bs->body.get());
    // A new size means a new volume, which shifts the centre of mass and the inertia.
    bs->massDirty = true;
    bodiesDirty = true;
  } else {
    st->object->setWorldTransform(frame);
    st->object->setInterpolationWorldTransform(frame);
    st->placed = frame;
    dynamics.updateSingleAabb(st->object.get());
    // A static that grew or shrank can touch or free bodies that sleep around it.
    if (st->mode == Mode::Static) {
      btVector3 mn, mx;
      st->object->getCollisionShape()->getAabb(frame, mn, mx);
      WakeAround(mn, mx);
    }
  }
  return true;
}

void WorldImpl::Attach(Collider& c, Rigidbody* body, ColliderState::Mode want) {
  // Rebuild stage 4: into the simulation in the wanted mode.
  using Mode = ColliderState::Mode;
  ColliderState* st = PhysicsAccess::State(c);
  // Fields are set before the switch because MayMerge and JoinGroup are given this state to work
  // with.
  st->body = body;
  st->mode = want;
  st->trigger = c.IsTrigger();
  st->layer = c.gameObject()->Layer();
  Transform* t = c.transform();
  st->parent = t->Parent();
  st->root = t->Root();
  btTransform frame = FrameFrom(t->Position(), t->Rotation(), st->desc);
  BodyState* bs = body ? PhysicsAccess::State(*body) : nullptr;
  switch (want) {
    case Mode::Static:
    case Mode::Follower: {
      // A static that may merge gets no object of its own; it goes into a group, and its
      // neighbours are woken just as for a single static.
      if (want == Mode::Static && MayMerge(*st, frame)) {
        JoinGroup(c, frame);
        btVector3 mn, mx;
        st->shape->getAabb(frame, mn, mx);
        WakeAround(mn, mx);
        break;
      }
      st->object = std::make_unique<btCollisionObject>();
      st->object->setCollisionShape(st->shape.get());
      st->actor.kind = want == Mode::Static ? Actor::Kind::Static : Actor::Kind::Follower;
      st->actor.collider = &c;
      st->actor.body = body;
      // Set before the object is added: OverlapFilter lets an object without an Actor meet
      // everything.
      st->object->setUserPointer(&st->actor);
      int flags = want == Mode::Static ? kStaticFlags : kFollowerFlags;
      if (c.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      st->object->setCollisionFlags(flags);
      st->object->setWorldTransform(frame);
      st->object->setInterpolationWorldTransform(frame);
      st->placed = frame;
      st->object->setFriction(0.6f);
      // The transform is already in place, because Bullet takes the first bounds from it here.
      dynamics.addCollisionObject(st->object.get());
      if (want == Mode::Static) {
        // An inactive static costs no bounds update per step, and two inactive objects are not
        // tested against each other.
        st->object->forceActivationState(ISLAND_SLEEPING);
        btVector3 mn, mx;
        st->shape->getAabb(frame, mn, mx);
        WakeAround(mn, mx);
      } else {
        // Kept active so that its overlaps are still found while the body it follows sleeps.
        st->object->forceActivationState(DISABLE_DEACTIVATION);
        bs->attached.push_back(&c);
      }
      break;
    }
    case Mode::Child:
      bs->children.push_back(&c);
      // The compound is rebuilt later in the same Flush, once for however many children arrive.
      bs->compoundDirty = true;
      bodiesDirty = true;
      break;
    case Mode::Shapeless:
      bs->attached.push_back(&c);
      break;
    case Mode::Merged:  // chosen above, from Static
    case Mode::Detached:
      break;
  }
}

// Empties the compound and fills it again from the children list, with placements read from the
// transforms. Used after children were added, and by Detach right after one was erased.
void WorldImpl::RebuildCompound(Rigidbody& b) {
  BodyState* bs = PhysicsAccess::State(b);
  btCompoundShape& compound = *bs->compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  Transform* bt = b.transform();
  btTransform poseNow = MakeTransform(bt->Position(), bt->Rotation());
  btTransform toCom = bs->comFrame.inverse();
  for (std::size_t i = 0; i < bs->children.size(); ++i) {
    Collider* c = bs->children[i];
    ColliderState* cs = PhysicsAccess::State(*c);
    // Children are added in list order, so the list position is also the compound's child index;
    // updateChildTransform relies on that.
    cs->childIndex = static_cast<int>(i);
    Transform* t = c->transform();
    cs->placed = poseNow.inverse() * FrameFrom(t->Position(), t->Rotation(), cs->desc);
    cs->srcRotation = Quaternion(0, 0, 0, 0);
    cs->placedVersion = 0;
    compound.addChildShape(toCom * cs->placed, cs->shape.get());
  }
  compound.recalculateLocalAabb();
  bs->compoundDirty = false;
  bs->massDirty = true;
  bodiesDirty = true;
  UpdateLayerBits(b);
  // No handle means the body is not in the world yet. Otherwise the cached collision data of its
  // pairs was made for the old children and has to go.
  if (bs->body->getBroadphaseHandle()) {
    dynamics.getPairCache()->cleanProxyFromPairs(bs->body->getBroadphaseHandle(), &dispatcher);
    dynamics.updateSingleAabb(bs->body.get());
  }
  bs->body->activate(true);
}

// Joins the layers of the children, and the masks of those layers, into one pair of words for the
// whole body. Children on layers 0 and 3 give layerBits 9 (binary 1001). The proxy is renewed when
// one of the words changed, as that drops its pairs.
void WorldImpl::UpdateLayerBits(Rigidbody& b) {
  BodyState* bs = PhysicsAccess::State(b);
  std::uint32_t bits = 0, touches = 0;
  for (Collider* c : bs->children) {
    int layer = PhysicsAccess::State(*c)->layer;
    bits |= 1u << layer;
    touches |= layerMatrix[static_cast<std::size_t>(layer)];
  }
  if (bits != bs->layerBits || touches != bs->collidesWith) {
    bs->layerBits = bits;
    bs->collidesWith = touches;
    RefreshProxy(bs->body.get());
  }
}

// Settles centre of mass, inertia axes and inertia, then hands them to Bullet. Values set by the
// user win one by one over the automatic ones.
void WorldImpl::RecomputeMass(Rigidbody& b) {
  BodyState* bs = PhysicsAccess::State(b);
  // The automatic frame reads the children's placements, so these must be current. The rebuild
  // raises massDirty, which is why the flag is cleared after it.
  if (bs->compoundDirty) RebuildCompound(b);
  bs->massDirty = false;
  AutoMassFrame(*bs);

  Vector3 useCom = PhysicsAccess::ComSet(b) ? PhysicsAccess::Com(b) : bs->autoCom;
  // Inertia set by the user without a rotation is taken about the body's own axes, not about the
  // automatic ones, which belong to the automatic values.
  Quaternion useRot = PhysicsAccess::InertiaRotationSet(b)
                          ? PhysicsAccess::InertiaRotation(b)
                          : (PhysicsAccess::InertiaSet(b) ? Quaternion::Identity() : bs->autoInertiaRotation);
  // Automatic inertia is stored per unit of mass and scaled here; the user's is used as given.
  Vector3 useInertia = PhysicsAccess::InertiaSet(b) ? PhysicsAccess::Inertia(b) : bs->autoInertia * b.Mass();
  btTransform frame = MakeTransform(useCom, useRot);
  btRigidBody& rb = *bs->body;
  if (!SamePose(frame, bs->comFrame)) MoveComFrame(b, frame);
  if (b.IsKinematic()) {
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    // Bullet reads an inertia of 0 as infinite, which would stop rotation about that axis; the
    // small floor prevents it.
    btVector3 inertia(std::max(useInertia.x, 1e-6f), std::max(useInertia.y, 1e-6f), std::max(useInertia.z, 1e-6f));
    rb.setMassProps(b.Mass(), inertia);
  }
  // setMassProps marks a body of mass 0 as static; this call clears that bit and sets the
  // kinematic one.
  ApplyBodyFlags(b);
  rb.updateInertiaTensor();
}

void WorldImpl::AutoMassFrame(BodyState& body) {
  // Mass stage 1: the mass spread over the colliders by volume; each collider's shape is measured
  // once.
  BodyState* bs = &body;
  struct Part {
    const ColliderState* state;
    float volume;
    Vector3 unit, centroid;
  };
  std::vector<Part> parts;
  parts.reserve(bs->children.size());
  float total = 0;
  for (Collider* c : bs->children) {
    const ColliderState* cs = PhysicsAccess::State(*c);
    // Volume serves as weight, meaning the colliders share one density.
    Part part{cs, ShapeVolume(cs->desc), {}, {}};
    ShapeUnitInertia(cs->desc, part.unit, part.centroid);
    total += part.volume;
    parts.push_back(part);
  }
  Vector3 com;
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (total > 0) {
    for (const Part& part : parts) {
      float share = part.volume / total;
      // Centre weighted by volume. Volumes 1 at x = 0 and 3 at x = 4 have shares 0.25 and 0.75,
      // which puts the centre at x = 3.
      com += FromBt(part.state->placed * ToBt(part.centroid)) * share;
    }
    for (const Part& part : parts) {
      float share = part.volume / total;
      const btMatrix3x3& r = part.state->placed.getBasis();
      // Turns the part's diagonal inertia from its own axes into the body's: R times the diagonal
      // times R transposed.
      btMatrix3x3 local = r.scaled(ToBt(part.unit * share)) * r.transpose();
      btVector3 d = part.state->placed * ToBt(part.centroid) - ToBt(com);
      // Parallel-axis term, for a part whose centroid lies d away from the common centre. In the
      // example above the distances are 3 and 1, which adds 0.25 * 9 + 0.75 * 1 = 3 about y and z.
      btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                        d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                        d.dot(d) - d.z() * d.z());
      for (int i = 0; i < 3; ++i) tensor[i] += local[i] + shift[i] * share;
    }
    btScalar off = std::fabs(tensor[0][1]) + std::fabs(tensor[0][2]) + std::fabs(tensor[1][2]);
    btScalar trace = tensor[0][0] + tensor[1][1] + tensor[2][2];
    // Measured against the trace, so the test does not depend on the body's size. Skipping the
    // diagonalization keeps rounding noise from turning the axes of a body that is already
    // aligned.
    if (off <= 1e-6f * trace) {
      bs->autoInertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
      bs->autoInertiaRotation = Quaternion::Identity();
    } else {
      btMatrix3x3 rot;
      btMatrix3x3 diag = tensor;
      // Splits the tensor into principal values and the rotation of their axes, the form in which
      // Bullet takes inertia.
      diag.diagonalize(rot, 1e-9f, 32);
      bs->autoInertia = {diag[0][0], diag[1][1], diag[2][2]};
      btQuaternion q;
      rot.getRotation(q);
      bs->autoInertiaRotation = FromBt(q).Normalized();
    }
  } else {
    // Without volume there is nothing to spread, so the inertia of a unit cube of mass 1 is used:
    // (1 + 1) / 12 = 1/6 per axis.
    bs->autoInertia = Vector3::One() / 6.0f;
    bs->autoInertiaRotation = Quaternion::Identity();
  }
  bs->autoCom = com;
}

void WorldImpl::MoveComFrame(Rigidbody& b, const btTransform& frame) {
  // Mass stage 2: the body keeps its pose and motion while its centre of mass moves; children and
  // joints follow.
  BodyState* bs = PhysicsAccess::State(b);
  btRigidBody& rb = *bs->body;
  // World frame is pose times comFrame, so multiplying by the old inverse gives the pose back,
  // which must not change here.
  btTransform poseNow = rb.getWorldTransform() * bs->comFrame.inverse();
  btVector3 oldCom = rb.getWorldTransform().getOrigin();
  btTransform world = poseNow * frame;
  // Bullet's linear velocity is that of the centre of mass, and another point of a spinning body
  // moves differently. Spin (0, 0, 2) and a shift of (1, 0, 0) add (0, 2, 0).
  rb.setLinearVelocity(rb.getLinearVelocity() + rb.getAngularVelocity().cross(world.getOrigin() - oldCom));
  rb.setWorldTransform(world);
  rb.setInterpolationWorldTransform(world);
  bs->comFrame = frame;
  btTransform toCom = frame.inverse();
  for (Collider* c : bs->children) {
    ColliderState* cs = PhysicsAccess::State(*c);
    // Passing false puts off the bounds, which are worked out once after the loop.
    bs->compound->updateChildTransform(cs->childIndex, toCom * cs->placed, false);
  }
  bs->compound->recalculateLocalAabb();
  if (rb.getBroadphaseHandle()) dynamics.updateSingleAabb(&rb);
  // Joint frames on a body depend on its centre of mass; the joints are rebuilt later, not here.
  for (Joint* j : joints) {
    JointState* js = PhysicsAccess::State(*j);
    if (js->bodyA == &b || js->bodyB == &b) {
      js->dirty = true;
      jointsDirty = true;
    }
  }
}

// Brings Bullet's flags, activation, axis locks and gravity in line with the component. It can be
// repeated freely, and has to run again after setMassProps.
void WorldImpl::ApplyBodyFlags(Rigidbody& b) {
  BodyState* bs = PhysicsAccess::State(b);
  btRigidBody& rb = *bs->body;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  // Bullet calls CombineMaterials for contacts in which one object carries this flag.
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Read before the new flags go in, to detect the switch further down.
  bool wasKinematic = rb.isKinematicObject();
  if (b.IsKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  if (b.IsKinematic()) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
    // Bullet works out a kinematic body's velocity from how far it is moved, so an old one must
    // not linger.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else if (wasKinematic || rb.getActivationState() == DISABLE_DEACTIVATION) {
    // Forced, because the ordinary setter does not lead out of DISABLE_DEACTIVATION, and a body
    // left in that state could not fall asleep.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  auto c = b.Constraints();
  // Bullet multiplies velocity changes by these factors: 0 freezes an axis, 1 leaves it free.
  auto free = [c](RigidbodyConstraints f) { return HasConstraint(c, f) ? 0.0f : 1.0f; };
  rb.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                               free(RigidbodyConstraints::FreezePositionZ)));
  rb.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                free(RigidbodyConstraints::FreezeRotationY),
                                free(RigidbodyConstraints::FreezeRotationZ)));
  // Keeps the world from writing its own gravity over the one chosen per body on the next line.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(b.UseGravity() && !b.IsKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
  // Pairs formed under the old kind are dropped and filtered again.
  if (wasKinematic != b.IsKinematic() && rb.getBroadphaseHandle()) RefreshProxy(&rb);
}

// Replaces the object's broadphase proxy, which throws away its pairs and has them found again
// through OverlapFilter. An object that is not in the world has no handle and is left alone.
void WorldImpl::RefreshProxy(btCollisionObject* object) {
  if (!object || !object->getBroadphaseHandle()) return;
  if (IsGroup(object))
    AddGroupProxy([&] { dynamics.refreshBroadphaseProxy(object); });
  else
    dynamics.refreshBroadphaseProxy(object);
}

// ---- placement ----------------------------------------------------------------------------------

void WorldImpl::SyncPlacements() {
  // First pass: notices changed layers, parents and scales, which may call for a rebuild. Poses
  // are dealt with in the second half, after Flush has settled who belongs to which body.
  for (std::size_t i = 0; i < colliderStates.size(); ++i) {
    ColliderState* st = colliderStates[i];
    if (!st) continue;
    Collider* c = st->owner;
    Transform* t = st->transform;
    int layer = st->gameObject->Layer();
    if (layer != st->layer) {
      st->layer = layer;
      // A child has no object of its own; its layer is part of the body's bits instead.
      if (st->object) RefreshProxy(st->object.get());
      if (st->mode == ColliderState::Mode::Child) UpdateLayerBits(*st->body);
    }
    // Parents, roots and scales change only with the transforms, so unmoved ones need no walk.
    if (t->WorldVersion() == st->checkedVersion) continue;
    st->checkedVersion = t->WorldVersion();
    RecheckHierarchyAndScale(*st, *c);
  }
  // Before the flush, because a merged collider that moved is queued here and rebuilt there.
  WatchMerged();
  Flush();
  // Bodies before colliders: a child's placement is measured against the body's pose, which must
  // be the new one.
  for (Rigidbody* b : bodies) SyncBody(*b);
  for (std::size_t i = 0; i < colliderStates.size(); ++i) {
    const ColliderState* st = colliderStates[i];
    // Placed since the loop above last saw its transform move: nothing to do.
    if (!st || (st->placedVersion != 0 && st->placedVersion == st->checkedVersion)) continue;
    SyncCollider(*st->owner);
  }
}

void WorldImpl::RecheckHierarchyAndScale(ColliderState& st, Collider& c) {
  Transform* t = st.transform;
  Transform* parent = t->Parent();
  // The root is compared only where there is a parent; a transform without one is its own root. A
  // different root with the same parent shows that an ancestor was moved elsewhere.
  if (parent != st.parent || (parent && t->Root() != st.root)) {
    st.parent = parent;
    st.root = t->Root();
    attachmentsDirty = true;
    bodyOrderDirty = true;
  }
  Vector3 scale = t->LossyScale();
  // Scale goes into the shape and not into the frame, so a change means a rebuild.
  if (!Exactly(scale, st.scale)) {
    st.scale = scale;
    MarkDirty(c);
  }
}

void WorldImpl::WatchMerged() {
  // Two loads per collider, from an array of their own: this is the whole per-step cost of a merged
  // static that stands still.
  thread_local std::vector<std::size_t> changed;
  // Collected first and acted on afterwards, because handling a change edits mergedWatch. The
  // vector is kept between calls to reuse its memory.
  changed.clear();
  for (std::size_t i = 0; i < mergedWatch.size(); ++i) {
    const MergedWatch& w = mergedWatch[i];
    if (w.transform->WorldVersion() != w.version || w.gameObject->Layer() != w.layer) changed.push_back(i);
  }
  // Back to front, so a collider changing groups (the last entry takes its place) moves none still to do.
  for (auto it = changed.rbegin(); it != changed.rend(); ++it) MergedChanged(mergedWatch[*it]);
}

void WorldImpl::MergedChanged(MergedWatch& w) {
  ColliderState* st = w.state;
  Collider& c = *st->owner;
  // Taken now, as w can stand for another collider once LeaveGroup has run.
  const bool newLayer = w.gameObject->Layer() != w.layer;
  Transform* t = st->transform;
  if (t->WorldVersion() != w.version) {
    w.version = t->WorldVersion();
    RecheckHierarchyAndScale(*st, c);
    Vector3 p = t->Position();
    Quaternion q = t->Rotation();
    // The version also rises when nothing about the world pose changed, so the values themselves
    // are compared.
    if (!Exactly(p, st->srcPosition) || !Exactly(q, st->srcRotation)) {
      st->srcPosition = p;
      st->srcRotation = q;
      // Moved: it leaves its group for good and goes on as an object of its own, which the flush
      // places where it stands now.
      if (!SamePose(FrameFrom(p, q, st->desc), st->placed)) {
        st->moves = true;
        MarkDirty(c);
      }
    }
  }
  // A rebuild reads the layer anew; otherwise it changes groups in place, as a collider of its own
  // would only be filtered anew: no one around is woken.
  if (!newLayer || st->inDirtyList) return;
  // From here on w may hold a different entry, hence the reads through st.
  LeaveGroup(c, false);
  st->layer = st->gameObject->Layer();
  JoinGroup(c, st->placed);
}

// Carries a body's pose from its transform into Bullet. A requested move takes precedence over a
// change found in the transform, and an unchanged body returns early without being woken.
void WorldImpl::SyncBody(Rigidbody& b) {
  BodyState* bs = PhysicsAccess::State(b);
  btRigidBody& rb = *bs->body;
  Transform* t = b.transform();
  Vector3 p = t->Position();
  Quaternion q = t->Rotation();
  if (bs->hasMovePosition || bs->hasMoveRotation) {
    btTransform target =
        MakeTransform(bs->hasMovePosition ? bs->movePosition : p, bs->hasMoveRotation ? bs->moveRotation : q);
    btTransform frame = target * bs->comFrame;
    rb.setWorldTransform(frame);
    // A kinematic body keeps its previous pose as the start of the sweep, which gives it a velocity.
    if (!b.IsKinematic()) rb.setInterpolationWorldTransform(frame);
    // The pose stays the transform's, so the step's result is written back to it.
    bs->hasMovePosition = bs->hasMoveRotation = false;
    bs->lastGoodFrame = frame;
    rb.activate(true);
    dynamics.updateSingleAabb(&rb);
    return;
  }
  // Cheap exact test first, then SamePose. The source values are stored in between, so a change
  // too small to count is not examined again next time.
  if (Exactly(p, bs->srcPosition) && Exactly(q, bs->srcRotation)) return;
  bs->srcPosition = p;
  bs->srcRotation = q;
  btTransform pose = MakeTransform(p, q);
  if (SamePose(pose, bs->pose)) return;
  // Moved by code: a teleport.
  bs->pose = pose;
  btTransform frame = pose * bs->comFrame;
  rb.setWorldTransform(frame);
  // Moving the interpolation pose as well means a teleport gives a kinematic body no velocity,
  // unlike the requested move above.
  rb.setInterpolationWorldTransform(frame);
  bs->lastGoodFrame = frame;
  rb.activate(true);
  dynamics.updateSingleAabb(&rb);
}

void WorldImpl::SyncCollider(Collider& c) {
  ColliderState* st = PhysicsAccess::State(c);
  using Mode = ColliderState::Mode;
  // The other modes have no placement of their own to update: a merged collider is followed by
  // WatchMerged.
  if (st->mode != Mode::Static && st->mode != Mode::Follower && st->mode != Mode::Child) return;
  Transform* t = st->transform;
  if (t->WorldVersion() == st->placedVersion) return;
  st->placedVersion = t->WorldVersion();
  Vector3 p = t->Position();
  Quaternion q = t->Rotation();
  if (Exactly(p, st->srcPosition) && Exactly(q, st->srcRotation)) return;
  st->srcPosition = p;
  st->srcRotation = q;
  btTransform frame = FrameFrom(p, q, st->desc);
  if (st->mode == Mode::Child) {
    BodyState* bs = PhysicsAccess::State(*st->body);
    btTransform relative = bs->pose.inverse() * frame;
    // A child carried along by its body keeps its relative placement and stops here, so ordinary
    // motion does not touch the compound.
    if (SamePose(relative, st->placed)) return;
    st->placed = relative;
    bs->compound->updateChildTransform(st->childIndex, bs->comFrame.inverse() * relative, true);
    dynamics.updateSingleAabb(bs->body.get());
    return;
  }
  if (SamePose(frame, st->placed)) return;
  btVector3 mn, mx;
  if (st->mode == Mode::Static) {
    // Woken at both ends: bodies that rested on the static at its old place lose their support,
    // and those at the new place may now be hit.
    st->shape->getAabb(st->placed, mn, mx);
    WakeAround(mn, mx);
  }
  st->placed = frame;
  st->object->setWorldTransform(frame);
  st->object->setInterpolationWorldTransform(frame);
  dynamics.updateSingleAabb(st->object.get());
  if (st->mode == Mode::Static) {
    st->shape->getAabb(frame, mn, mx);
    WakeAround(mn, mx);
  }
}

// Wakes sleeping dynamic bodies whose broadphase bounds meet the given box. Bullet does not do
// this by itself when a static appears, moves or goes, and a sleeper would be left hanging in the
// air.
void WorldImpl::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject() && !rb->isActive())
        rb->activate(true);
      // True tells the broadphase to go on to the next overlap.
      return true;
    }
  } waker;
  // Finds bodies that rest against the box with a small gap.
  btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(aabbMin - pad, aabbMax + pad, waker);
}

// ---- the step -----------------------------------------------------------------------------------

void WorldImpl::Step(float dt) {
  lastDt = dt;
  SyncPlacements();
  UpdateWheels(dt);
  ApplyForces(dt);
  for (Joint* j : joints) {
    JointState* js = PhysicsAccess::State(*j);
    if (!js->constraint) continue;
    // Bullet has a single threshold per constraint, so the smaller limit counts. It compares
    // impulses, hence the factor dt: 500 at a step of 0.02 becomes 10. With no finite limit the
    // joint does not break.
    float limit = std::min(j->BreakForce(), j->BreakTorque());
    js->constraint->setBreakingImpulseThreshold(std::isfinite(limit) ? limit * dt : SIMD_INFINITY);
  }
  currentChildren = {};
  // With 0 substeps Bullet does exactly one step of length dt, without interpolation or leftover
  // time.
  dynamics.stepSimulation(dt, 0, dt);
  currentChildren = {};
  ++steps;
  // Once the step is over: Bullet has by then disabled the constraints that gave way.
  CheckJointBreaks();
  WriteBack();
  CollectContacts();
}

void WorldImpl::ApplyForces(float dt) {
  for (Rigidbody* b : bodies) {
    BodyState* bs = PhysicsAccess::State(*b);
    btRigidBody& rb = *bs->body;
    if (b->IsKinematic()) {
      // What was added to a kinematic body is dropped, not kept until it becomes dynamic.
      bs->ClearAccumulated();
      bs->preStepVelocity = FromBt(rb.getLinearVelocity());
      continue;
    }
    bool sleeping = rb.getActivationState() == ISLAND_SLEEPING;
    // Forces on a sleeping body count only with a wake request; without one they are cleared below
    // unused.
    if (bs->HasAccumulated() && (!sleeping || bs->wakeRequested)) {
      if (sleeping) rb.activate(true);
      sleeping = false;
      // The inverse inertia in world axes depends on the current rotation and is used a few lines
      // down.
      rb.updateInertiaTensor();
      // Impulses and velocity changes act now; forces and accelerations go to Bullet, which spreads
      // them over the step (its joint limits count on that).
      float m = b->Mass();
      // An impulse is divided by the mass, a velocity change is not: mass 2, impulse 4 and change
      // 1 along x add 3. The factor removes frozen axes.
      btVector3 v = rb.getLinearVelocity() + ToBt(bs->impulse / m + bs->velocityChange) * rb.getLinearFactor();
      btVector3 w = rb.getAngularVelocity() +
                    (rb.getInvInertiaTensorWorld() * ToBt(bs->angularImpulse) + ToBt(bs->angularVelocityChange)) *
                        rb.getAngularFactor();
      btVector3 force = ToBt(bs->force + bs->acceleration * m);
      // Angular acceleration becomes a torque through the inertia itself, which Bullet keeps only
      // as its inverse.
      btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
      btVector3 torque = ToBt(bs->torque) + inertia * ToBt(bs->angularAcceleration);
      // Takes everything or nothing: one value that is not finite discards the whole step's input
      // for this body, including the case where the force would overflow the velocity in the step.
      if (Finite(v) && Finite(w) && Finite(force) && Finite(torque) && Finite(v + force * (dt / m))) {
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        rb.applyCentralForce(force);
        rb.applyTorque(torque);
      } else {
        Log::Error("Rigidbody '{0}': refusing forces that would make its velocity infinite", b->Name());
      }
    }
    bs->ClearAccumulated();
    if (!sleeping) {
      // Linear falloff, held at 0 so that strong drag stops a body instead of reversing it. Drag 2
      // at a step of 0.02 keeps 0.96; drag 60 would give -0.2 and keeps 0.
      float keep = std::max(0.0f, 1.0f - b->Drag() * dt);
      float keepAngular = std::max(0.0f, 1.0f - b->AngularDrag() * dt);
      btVector3 w = rb.getAngularVelocity() * keepAngular;
      float wl = w.length();
      // Shortens the vector and keeps its axis; the test for a length above 0 avoids dividing by
      // zero.
      if (wl > b->MaxAngularVelocity() && wl > 0) w *= b->MaxAngularVelocity() / wl;
      rb.setLinearVelocity(rb.getLinearVelocity() * keep);
      rb.setAngularVelocity(w);
    }
    // Speed the body goes into the step with, counting the forces just handed over. Gravity is not
    // in it, as Bullet adds that during stepSimulation.
    bs->preStepVelocity = FromBt(rb.getLinearVelocity() + rb.getTotalForce() * (rb.getInvMass() * dt));
  }
}

void WorldImpl::WriteBack() {
  // Parents first: writing a parent's transform carries its children along, and a child written
  // after it ends at its own simulated pose.
  for (Rigidbody* b : bodyOrder) {
    BodyState* bs = PhysicsAccess::State(*b);
    btRigidBody& rb = *bs->body;
    // A sleeping body has not moved. Kinematic ones are let through regardless.
    if (!rb.isActive() && !b->IsKinematic()) continue;
    const btTransform& frame = rb.getWorldTransform();
    if (!Finite(frame.getOrigin()) || !Finite(rb.getLinearVelocity()) || !Finite(rb.getAngularVelocity()) ||
        !Finite(RotationOf(frame))) {
      Log::Error("Rigidbody '{0}': the simulation gave it an invalid state; it is put back and stopped", b->Name());
      // Back to the last finite frame at rest, so one bad result does not spread through contacts.
      // The transform is not written and still holds its earlier pose.
      rb.setWorldTransform(bs->lastGoodFrame);
      rb.setInterpolationWorldTransform(bs->lastGoodFrame);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    bs->lastGoodFrame = frame;
    btVector3 w = rb.getAngularVelocity();
    float wl = w.length();
    // Once more after the step, because the solver may have added spin since ApplyForces.
    if (wl > b->MaxAngularVelocity() && wl > 0) rb.setAngularVelocity(w * (b->MaxAngularVelocity() / wl));
    // From the centre-of-mass frame back to the transform's pose.
    btTransform pose = frame * bs->comFrame.inverse();
    if (SamePose(pose, bs->pose)) continue;
    Transform* t = b->transform();
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), RotationOf(pose));
    // What the transform holds now, so the next step sees no move by code.
    bs->srcPosition = t->Position();
    bs->srcRotation = t->Rotation();
    // Built from the values read back, so rounding inside the transform does not look like a
    // teleport to SyncBody.
    bs->pose = MakeTransform(bs->srcPosition, bs->srcRotation);
  }
}

// Bullet disables a constraint whose impulse went over its threshold, and that is the sign looked
// for. The work is split: constraints are taken out first, listeners are called afterwards,
// because they may add or remove joints and so alter the list.
void WorldImpl::CheckJointBreaks() {
  std::vector<Ref<Joint>> broken;
  for (Joint* j : joints) {
    JointState* js = PhysicsAccess::State(*j);
    if (!js->constraint || js->constraint->isEnabled()) continue;
    dynamics.removeConstraint(js->constraint.get());
    js->constraint.reset();
    PhysicsAccess::SetBroken(*j);
    broken.emplace_back(j);
  }
  for (auto& r : broken) {
    // An earlier listener may have destroyed this joint, and its own listener may do so too, hence
    // the second test before Destroy.
    Joint* j = r.Get();
    if (!j) continue;
    float limit = std::min(j->BreakForce(), j->BreakTorque());
    j->jointBroken.Invoke(limit);
    if (Joint* still = r.Get()) world.Destroy(still);
  }
}

// Digest for comparing two runs: step count, velocities and activity of the bodies in order, and
// the contact pairs. Positions are not part of it.
std::uint64_t WorldImpl::Hash() const {
  std::uint64_t h = 1469598103934665603ULL;
  // Takes a value byte by byte, lowest first, each xored in and then multiplied, in the manner of
  // FNV-1a.
  auto mix = [&h](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
      h *= 1099511628211ULL;
    }
  };
  // Rounds to four decimals before hashing: 1.23456 goes in as 12346.
  auto real = [&mix](float v) { mix(static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1e4))); };
  mix(steps);
  // Instance ids differ between runs in one process, so bodies count by their order.
  for (Rigidbody* b : bodies) {
    const btRigidBody& rb = *PhysicsAccess::State(*b)->body;
    btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
    real(v.x()), real(v.y()), real(v.z()), real(w.x()), real(w.y()), real(w.z());
    mix(rb.isActive() ? 1 : 0);
  }
  mix(static_cast<std::int64_t>(contacts.size()));
  for (auto& [key, rec] : contacts) mix(rec.trigger ? 1 : 0);
  return h;
}

}  // namespace detail

// ---- the system ---------------------------------------------------------------------------------

using detail::PhysicsAccess;

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::WorldImpl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->Step(dt);
}

// Carries out the pending rebuilds now instead of at the next step.
void PhysicsWorld::OnSceneUnloaded(Scene&) { impl_->Flush(); }

std::uint64_t PhysicsWorld::StateHash() const { return impl_->Hash(); }

Vector3 PhysicsWorld::Gravity() const { return impl_->gravity; }

// Bodies ignore the world's gravity by flag, so the new value is handed to them one by one through
// ApplyBodyFlags. They are also woken, since a sleeper would not feel the change.
void PhysicsWorld::SetGravity(Vector3 gravity) {
  if (!gravity.IsFinite()) {
    Log::Error("Physics: refusing a gravity that is not a finite number");
    return;
  }
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(detail::ToBt(gravity));
  for (Rigidbody* b : impl_->bodies) {
    impl_->ApplyBodyFlags(*b);
    PhysicsAccess::State(*b)->body->activate(true);
  }
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool on) { impl_->queriesHitTriggers = on; }
bool PhysicsWorld::AutoSyncTransforms() const { return impl_->autoSync; }
void PhysicsWorld::SetAutoSyncTransforms(bool on) { impl_->autoSync = on; }
// Also runs Flush, so pending structural changes take effect and not just poses.
void PhysicsWorld::SyncTransforms() { impl_->SyncPlacements(); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Error("Physics.IgnoreLayerCollision: layers {0} and {1} must be within [0, 31]", a, b);
    return;
  }
  auto& m = impl_->layerMatrix;
  // Called for both directions. Ignoring layers 2 and 5 clears bit 5 in row 2 and bit 2 in row 5;
  // for a layer with itself the second call repeats the first.
  auto set = [&](int x, int y) {
    if (ignore)
      m[static_cast<std::size_t>(x)] &= ~(1u << y);
    else
      m[static_cast<std::size_t>(x)] |= 1u << y;
  };
  set(a, b);
  set(b, a);
  // Pairs already found must be looked at again under the new matrix.
  for (Rigidbody* body : impl_->bodies) {
    impl_->UpdateLayerBits(*body);
    // Needed even when the body's joined bits came out the same, because the single children may
    // be filtered differently now.
    impl_->RefreshProxy(PhysicsAccess::State(*body)->body.get());
  }
  // The list may hold holes left by RemoveCollider. Children and merged colliders have no object
  // here; their bodies and groups are refreshed separately.
  for (Collider* c : impl_->colliders)
    if (c && PhysicsAccess::State(*c)->object) impl_->RefreshProxy(PhysicsAccess::State(*c)->object.get());
  for (auto& [key, group] : impl_->groups) impl_->RefreshProxy(group->object.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // A layer out of range reports as not ignored, without an error.
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return !impl_->LayersTouch(a, b);
}

LayerMask PhysicsWorld::LayerCollisionMask(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return LayerMask::Nothing();
  return LayerMask(impl_->layerMatrix[static_cast<std::size_t>(layer)]);
}

// Needs both colliders registered, because the pair is dropped when either is removed.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  detail::ColliderState* sa = PhysicsAccess::State(a);
  detail::ColliderState* sb = PhysicsAccess::State(b);
  if (!sa || !sb) {
    Log::Error("Physics.IgnoreCollision: both colliders must be active and enabled");
    return;
  }
  // Smaller id first, so that both argument orders name the same entry.
  int x = std::min(a.GetInstanceID(), b.GetInstanceID()), y = std::max(a.GetInstanceID(), b.GetInstanceID());
  if (ignore)
    impl_->ignoredPairs.insert({x, y});
  else
    impl_->ignoredPairs.erase({x, y});
  // Whichever object stands for the collider, its own, its group's or its body's, is filtered
  // again, so a pair already touching is affected too.
  for (detail::ColliderState* st : {sa, sb}) {
    if (st->object) impl_->RefreshProxy(st->object.get());
    if (st->group) impl_->RefreshProxy(st->group->object.get());
    if (st->body && st->mode == detail::ColliderState::Mode::Child)
      impl_->RefreshProxy(PhysicsAccess::State(*st->body)->body.get());
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return impl_->Ignored(a, b); }

float PhysicsWorld::StaticCellSize() const { return impl_->staticCellSize; }

void PhysicsWorld::SetStaticCells(float size, Vector3 origin) {
  // The grid lies in x and z; the origin's y is not used and so not checked.
  if (!std::isfinite(size) || size < 0 || !std::isfinite(origin.x) || !std::isfinite(origin.z)) {
    Log::Error("Physics: refusing static cells of {0} m from ({1}, {2}); the size must be finite and not negative",
               size, origin.x, origin.z);
    return;
  }
  // Origins a whole number of cells apart make the same grid, which keeps its groups.
  auto corner = [size](float v) { return size > 0 ? v - std::floor(v / size) * size : 0.0f; };
  // Reduces the origin to its place within one cell. With size 10, both 23 and -7 give 3, so they
  // count as the same grid. Size 0 gives 0 for whatever origin.
  const float x = corner(origin.x), z = corner(origin.z);
  if (size == impl_->staticCellSize && x == impl_->staticCellOriginX && z == impl_->staticCellOriginZ) return;
  impl_->staticCellSize = size;
  impl_->staticCellOriginX = x;
  impl_->staticCellOriginZ = z;
  impl_->RegroupStatics();
}

std::int64_t PhysicsWorld::StepCount() const { return impl_->steps; }
std::size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
// Counts without the holes that RemoveCollider leaves until the next Flush.
std::size_t PhysicsWorld::ColliderCount() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->colliders.begin(), impl_->colliders.end(), [](Collider* c) { return c; }));
}
std::size_t PhysicsWorld::ContactPairCount() const { return impl_->contacts.size(); }
std::size_t PhysicsWorld::SimulationObjectCount() const {
  // Pending changes are carried out first, so the number reflects them. It counts Bullet objects:
  // a body with its solid children is one, and so is a group of merged statics.
  impl_->Flush();
  return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects());
}

}  // namespace Engine
