#pragma once
// The Bullet side of the physics module. Included by the module's sources only.

#include "engine/physics/detail/Bullet.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine::detail {

// ---- conversions --------------------------------------------------------------------------------

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }
inline Quaternion RotationOf(const btTransform& t) {
  btQuaternion q;
  t.getBasis().getRotation(q);
  return FromBt(q).Normalized();
}
inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Poses within these count as the same, so float noise of the hierarchy never reads as a teleport.
bool SamePose(const btTransform& a, const btTransform& b);

inline constexpr int kStaticFlags =
    btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

// ---- the objects Bullet sees --------------------------------------------------------------------

struct WorldImpl;
struct BodyState;
struct StaticGroup;

// Set as the user pointer of every collision object of ours.
struct Actor {
  // Merged: the static colliders of one grid cell, layer and trigger flag in one compound.
  enum class Kind { Static, Follower, Body, Merged };
  Kind kind = Kind::Static;
  Collider* collider = nullptr;  // Static and Follower
  Rigidbody* body = nullptr;     // Body, and the body a Follower moves with
  StaticGroup* group = nullptr;  // Merged
};

// The components that hear a collider's contacts, kept until a component is added to or removed
// from its object or its body's object, or its body changes. Components are only ever appended or
// erased, so an object's list is unchanged while its length and its last component are.
struct ListenerCache {
  std::shared_ptr<const std::vector<Ref<Component>>> listeners;
  Ref<Rigidbody> body;
  std::size_t ownCount = 0, bodyCount = 0;
  Ref<Component> ownLast, bodyLast;
};

struct ColliderState {
  enum class Mode { Detached, Static, Child, Follower, Shapeless, Merged };
  // What every step reads of every collider comes first, in one cache line.
  GameObject* gameObject = nullptr;  // the owner's, kept to spare the per-step walks a hop
  Transform* transform = nullptr;
  // The transform's world version when last placed and when its parent, root and scale were last
  // read; 0 forces a fresh look.
  std::uint64_t placedVersion = 0;
  std::uint64_t checkedVersion = 0;
  int layer = 0;
  WorldImpl* world = nullptr;
  Collider* owner = nullptr;
  std::size_t index = 0;  // in WorldImpl::colliders
  // In WorldImpl::colliderStates, or in WorldImpl::mergedWatch while merged.
  std::size_t stepIndex = 0;
  bool isWheel = false;

  ShapeDesc desc;  // as built
  std::unique_ptr<btCollisionShape> shape;
  // Concave meshes: the triangles Bullet reads and the unscaled tree the scaled shape wraps.
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btCollisionShape> innerShape;
  std::shared_ptr<const CollisionMesh> meshKeepAlive;
  std::vector<int> meshIndices;

  Mode mode = Mode::Detached;
  Rigidbody* body = nullptr;
  int childIndex = -1;                        // in the body's or the group's compound
  StaticGroup* group = nullptr;               // Merged
  std::unique_ptr<btCollisionObject> object;  // Static and Follower
  Actor actor;
  ListenerCache listeners;

  btTransform placed = btTransform::getIdentity();  // Static/Follower/Merged: world frame; Child: frame
                                                    // relative to the body pose
  Vector3 srcPosition;  // the transform's pose when last placed, compared exactly to skip unmoved colliders
  Quaternion srcRotation{0, 0, 0, 0};
  Transform* parent = nullptr;
  Transform* root = nullptr;
  Vector3 scale{1, 1, 1};
  bool trigger = false;  // as built
  bool dirty = true;
  bool inDirtyList = false;
  bool loggedConcave = false;
  // A static seen moving stays its own object from then on rather than going back into a group.
  bool moves = false;
};

// Static colliders that share a grid cell, a layer and the trigger flag: one Bullet object whose
// compound holds their shapes, so the per-step passes over objects see cells, not colliders. The
// object stands at the origin, so a child's transform in the compound is its world frame.
struct StaticGroupKey {
  int x = 0, z = 0;
  int layer = 0;
  bool trigger = false;
  friend auto operator<=>(const StaticGroupKey&, const StaticGroupKey&) = default;
};

struct StaticGroup {
  StaticGroupKey key;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> object;
  Actor actor;
  std::vector<Collider*> children;  // in compound order
  bool inWorld = false;
  bool dirty = false;    // waits in WorldImpl::dirtyGroups
  bool shrunk = false;   // a child left: bounds to recompute, pairs to drop
  bool widened = false;  // a child came: the object's box to update
  // Children added since the tree of their boxes was last rebuilt: Bullet inserts them one by one,
  // and the tree that makes is slow to walk.
  std::size_t unsorted = 0;
};

// What the per-step pass reads of a merged collider, side by side: a change of either sends it down
// the slow path.
struct MergedWatch {
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;
  std::uint64_t version = 0;
  int layer = 0;
  ColliderState* state = nullptr;
};

struct BodyState {
  WorldImpl* world = nullptr;
  Rigidbody* owner = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  Actor actor;
  std::vector<Collider*> children;  // in compound order
  std::vector<Collider*> attached;  // followers, wheels and shapeless colliders riding on the body

  btTransform pose = btTransform::getIdentity();  // the transform's pose the simulation agrees with
  Vector3 srcPosition;                            // the transform's pose when last read or written, compared exactly
  Quaternion srcRotation{0, 0, 0, 0};
  btTransform comFrame = btTransform::getIdentity();  // centre of mass and inertia axes in the pose frame
  Vector3 autoCom;
  Vector3 autoInertia{1, 1, 1};
  Quaternion autoInertiaRotation;
  bool compoundDirty = true;
  bool massDirty = true;
  std::uint32_t layerBits = 0;     // layers of the non-trigger children
  std::uint32_t collidesWith = 0;  // layers those touch
  int depth = 0;

  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;

  Vector3 force, acceleration, impulse, velocityChange;
  Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
  bool wakeRequested = false;
  Vector3 preStepVelocity;
  btTransform lastGoodFrame = btTransform::getIdentity();

  bool HasAccumulated() const;
  void ClearAccumulated();
};

struct WheelState {
  bool grounded = false;
  WheelHit hit;
  float extension = 0;  // current distance of the wheel centre below its top position
  float omega = 0;      // rad/s
  float spin = 0;       // degrees of roll, for the pose
  float lastSteer = 0;
  bool warnedNoBody = false;
};

struct JointState {
  WorldImpl* world = nullptr;
  Joint* owner = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  Rigidbody* bodyA = nullptr;
  Rigidbody* bodyB = nullptr;
  bool framesKnown = false;
  btTransform localA = btTransform::getIdentity();  // joint frame in A's pose frame
  btTransform localB = btTransform::getIdentity();  // in B's pose frame, or world space without B
  bool dirty = true;
  bool warnedNoBody = false;
};

// ---- contacts -----------------------------------------------------------------------------------

struct PairKey {
  int lo = 0, hi = 0;  // instance ids
  friend bool operator<(const PairKey& a, const PairKey& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; }
  friend bool operator==(const PairKey& a, const PairKey& b) { return a.lo == b.lo && a.hi == b.hi; }
};

struct PairRecord {
  Ref<Collider> lo, hi;
  bool trigger = false;
  bool announcedLo = false, announcedHi = false;
  Vector3 relativeVelocityLo;  // other minus this, seen from lo
};

// ---- the world ----------------------------------------------------------------------------------

struct OverlapFilter : btOverlapFilterCallback {
  WorldImpl* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// Bullet's dispatcher, except that a contact with a merged collider gets the breaking distance it
// would have with that collider as an object of its own: Bullet takes it from the two objects' outer
// shapes, and a cell's compound is as large as its cell.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
};

struct QueryFilter {
  std::uint32_t mask = 0xffffffffu;
  bool triggers = true;
  const Rigidbody* ignoreBody = nullptr;
};

struct WorldImpl {
  explicit WorldImpl(World& w);
  ~WorldImpl();

  World& world;
  OverlapFilter filter;
  btDefaultCollisionConfiguration configuration;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;

  std::vector<Collider*> colliders;  // null where one left; compacted at the next flush
  // The colliders that are not merged, for the per-step passes (null where one left or was merged;
  // compacted at the next flush), and the merged ones, which the step only watches.
  std::vector<ColliderState*> colliderStates;
  std::vector<MergedWatch> mergedWatch;
  std::map<StaticGroupKey, std::unique_ptr<StaticGroup>> groups;
  std::vector<StaticGroup*> dirtyGroups;
  int nextGroupId = 0;
  float staticCellSize = 100;
  float staticCellOriginX = 0, staticCellOriginZ = 0;
  std::vector<Rigidbody*> bodies;
  std::vector<WheelCollider*> wheels;
  std::vector<Joint*> joints;
  std::vector<Collider*> dirtyColliders;
  std::vector<Rigidbody*> bodyOrder;  // parents before children, for writing poses back
  bool collidersHaveHoles = false;
  bool statesHaveHoles = false;
  bool attachmentsDirty = false;
  bool bodyOrderDirty = true;
  bool jointsDirty = false;
  bool bodiesDirty = false;  // some body's compound or mass waits for the flush

  std::array<std::uint32_t, kLayerCount> layerMatrix{};
  std::set<std::pair<int, int>> ignoredPairs;
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  bool autoSync = false;
  // Reused by the queries that hand back into a caller's buffer, so they allocate nothing.
  std::vector<RaycastHit> queryScratch;
  std::int64_t steps = 0;
  float lastDt = 0.02f;

  std::map<PairKey, PairRecord> contacts;
  // Enter callbacks being delivered: an exit of the same pair raised from inside one goes only to the
  // listeners that have heard the enter.
  struct ActiveEnter {
    PairKey key;
    const Collider* self;
    const std::vector<Ref<Component>>* listeners;
    std::size_t index;
    bool ended;  // an exit came first: the listeners still waiting hear neither
  };
  std::vector<ActiveEnter> activeEnters;

  // Registration, from the components' enable and disable hooks.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void MarkDirty(Collider& c);

  // Structure: attachments, shapes, compounds, masses and joints brought up to date.
  void Flush();
  void ResolveAttachments();
  // Stages in order: the shape wanted, a resize in place when nothing else changed, else off the old
  // place and onto the new one (docs/physics.md).
  void RebuildCollider(Collider& c);
  bool ResizeInPlace(Collider& c, const ShapeDesc& desc, Rigidbody* body, ColliderState::Mode want);
  void Attach(Collider& c, Rigidbody* body, ColliderState::Mode want);
  void Detach(Collider& c, bool wake);
  // Static groups (StaticGroups.cpp): a static collider joins the group of its cell, layer and
  // trigger flag, or leaves it; the groups' Bullet objects are brought up to date at the end of a flush.
  bool MayMerge(const ColliderState& st, const btTransform& frame) const;
  void JoinGroup(Collider& c, const btTransform& frame);
  void LeaveGroup(Collider& c, bool wake);
  void FinishGroups();
  void RegroupStatics();
  // Runs `add`, which gives a group's object its broadphase proxy, with the proxy's id above every
  // other object's: Bullet orders a pair by ids, so a body comes first in its pair with a group as it
  // does against a static shape of its own, and their contacts keep the same sides.
  template <class F>
  void AddGroupProxy(F&& add) {
    const int saved = broadphase.m_gid;
    broadphase.m_gid = (1 << 30) + nextGroupId++;
    add();
    broadphase.m_gid = saved;
  }
  // The per-step look at the merged colliders: only a moved transform or a new layer costs more.
  void WatchMerged();
  // A moved transform may bring a new parent, root or scale.
  void RecheckHierarchyAndScale(ColliderState& st, Collider& c);
  void MergedChanged(MergedWatch& w);
  void RebuildCompound(Rigidbody& b);
  // Stages: the automatic centre and inertia, moving the centre-of-mass frame, the mass properties.
  void RecomputeMass(Rigidbody& b);
  void AutoMassFrame(BodyState& bs);
  void MoveComFrame(Rigidbody& b, const btTransform& frame);
  void ApplyBodyFlags(Rigidbody& b);
  void RefreshProxy(btCollisionObject* object);
  void UpdateLayerBits(Rigidbody& b);
  void RebuildJoint(Joint& j);
  void DropJointsOf(const Rigidbody& b);

  // Placement: transforms into the simulation.
  void SyncPlacements();
  void SyncBody(Rigidbody& b);
  void SyncCollider(Collider& c);
  void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);

  // The step.
  void Step(float dt);
  void UpdateWheels(float dt);
  void ApplyForces(float dt);
  void WriteBack();
  void CheckJointBreaks();

  // Contacts and callbacks.
  void CollectContacts();
  // A collider's Bullet shape and its world frame as the simulation has it.
  bool ShapeFrame(const Collider& c, const btCollisionShape*& shape, btTransform& frame) const;
  // Whether two colliders lie within a gap of each other, with the points where they come closest.
  bool Proximity(const Collider& lo, const Collider& hi, float within, std::vector<ContactPoint>& points, float& gap);
  // The components that hear a collider's contacts, from its cache when nothing changed.
  std::shared_ptr<const std::vector<Ref<Component>>> ListenersOf(Collider& self);
  // Contacts, impulse and relative velocity as seen from `self`, or from `other` when `flip`.
  void DeliverCollision(Collider& self, Collider& other, const std::vector<ContactPoint>* contacts, Vector3 impulse,
                        Vector3 relativeVelocity, int kind, bool flip);
  void DeliverTrigger(Collider& self, Collider& other, int kind);

  // Filters.
  bool LayersTouch(int a, int b) const { return (layerMatrix[static_cast<std::size_t>(a)] >> b) & 1u; }
  bool Ignored(const Collider& a, const Collider& b) const;
  bool MayInteract(const Actor& a, const Actor& b) const;
  bool CollidersMayInteract(const Collider& a, const Collider& b) const;
  bool Passes(const Collider& c, const QueryFilter& f) const;
  bool ActorPasses(const Actor& a, const QueryFilter& f) const;
  Collider* Resolve(const btCollisionObject* object, int childIndex) const;

  // Queries (the caller has flushed).
  void PrepareQuery();
  void RayAll(const Ray& ray, float maxDistance, const QueryFilter& f, std::vector<RaycastHit>& out, bool closestOnly);
  void Sweep(const btConvexShape& shape, const btTransform& from, Vector3 direction, float maxDistance,
             const QueryFilter& f, std::vector<RaycastHit>& out, bool closestOnly);
  void Overlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f, std::vector<Collider*>& out,
               bool anyOnly);

  std::uint64_t Hash() const;
};

// ---- private access for the module's own code ---------------------------------------------------

struct PhysicsAccess {
  static WorldImpl& Impl(PhysicsWorld& w) { return *w.impl_; }
  static const WorldImpl& Impl(const PhysicsWorld& w) { return *w.impl_; }
  static ColliderState* State(const Collider& c) { return c.state_.get(); }
  static BodyState* State(const Rigidbody& b) { return b.state_.get(); }
  static JointState* State(const Joint& j) { return j.state_.get(); }
  static std::unique_ptr<ColliderState>& Slot(Collider& c) { return c.state_; }
  static std::unique_ptr<BodyState>& Slot(Rigidbody& b) { return b.state_; }
  static std::unique_ptr<JointState>& Slot(Joint& j) { return j.state_; }
  static std::unique_ptr<WheelState>& Wheel(WheelCollider& w) { return w.wheel_; }
  static ShapeDesc Describe(const Collider& c) { return c.Describe(); }
  static Vector3& StoredVelocity(Rigidbody& b) { return b.storedVelocity_; }
  static Vector3& StoredAngularVelocity(Rigidbody& b) { return b.storedAngularVelocity_; }
  static void SetBroken(Joint& j) { j.broken_ = true; }
  static bool ComSet(const Rigidbody& b) { return b.comSet_; }
  static Vector3 Com(const Rigidbody& b) { return b.com_; }
  static bool InertiaSet(const Rigidbody& b) { return b.inertiaSet_; }
  static Vector3 Inertia(const Rigidbody& b) { return b.inertia_; }
  static bool InertiaRotationSet(const Rigidbody& b) { return b.inertiaRotationSet_; }
  static Quaternion InertiaRotation(const Rigidbody& b) { return b.inertiaRotation_; }
  static Vector3& ConnectedAnchor(Joint& j) { return j.connectedAnchor_; }
  static bool ConnectedWasSet(const Joint& j) { return j.connected_.Raw() != nullptr; }
  static Collision& Fill(Collision& c, Collider* other, Rigidbody* body, Vector3 impulse, Vector3 relativeVelocity) {
    c.collider_ = other;
    c.rigidbody_ = body;
    c.impulse_ = impulse;
    c.relativeVelocity_ = relativeVelocity;
    return c;
  }
  static std::vector<ContactPoint>& Contacts(Collision& c) { return c.contacts_; }
};

// The world's physics, made on first use.
WorldImpl* CurrentImpl();
// The world the component is registered with, or the current one.
WorldImpl* ImplFor(const Component& c);

// ---- shapes and geometry (Shapes.cpp) -----------------------------------------------------------

// Builds a new Bullet shape for a description; null for Kind::None or unusable input.
bool BuildShape(ColliderState& s, const ShapeDesc& desc);
// Updates a shape of the same kind in place; false when it must be rebuilt.
bool ResizeShape(ColliderState& s, const ShapeDesc& desc);
// Volume, for sharing a body's mass between its colliders.
float ShapeVolume(const ShapeDesc& desc);
// Principal inertia per unit mass about the shape's own origin, in its own axes, and its centroid.
void ShapeUnitInertia(const ShapeDesc& desc, Vector3& inertia, Vector3& centroid);
// The world frame of a collider's shape from its transform now.
btTransform ShapeWorldFrame(const Collider& c, const ShapeDesc& desc);
// World bounds and nearest point from a description and a frame.
Bounds ShapeBounds(const ShapeDesc& desc, const btTransform& frame);
Vector3 ShapeClosestPoint(const ShapeDesc& desc, const btCollisionShape* shape, const btTransform& frame, Vector3 p);
// A ray against one shape in its world frame: distance along the unit direction, point and normal.
bool ShapeRaycast(const ShapeDesc& desc, const btCollisionShape* shape, const btTransform& frame, Vector3 origin,
                  Vector3 direction, float maxDistance, float& distance, Vector3& normal, int& triangle);

}  // namespace Engine::detail
