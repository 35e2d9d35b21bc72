/*
 * Answers static physics calls by finding the current world anew on each one and passing the work
 * to its PhysicsWorld or its WorldImpl. A query checks its arguments, builds a short-lived Bullet
 * shape if it needs one, calls PrepareQuery, then runs RayAll, Sweep or Overlap with a filter made
 * from the mask and trigger choice. Shape casts funnel through SweepOne or SweepAll and overlaps
 * through OverlapWith, while rays reach the world directly. Without a world nothing fails: queries
 * find nothing, setters do nothing and getters answer fixed defaults.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine {

using detail::PhysicsAccess;
using detail::QueryFilter;
using detail::ToBt;
using detail::WorldImpl;

namespace {

// Null when there is no current world, so each caller tests the result before it prepares or runs
// a query.
WorldImpl* Impl() {
  PhysicsWorld* p = Physics::Current();
  return p ? &PhysicsAccess::Impl(*p) : nullptr;
}

// Settles UseGlobal at the moment of the query: Collide gives true, Ignore gives false, and
// UseGlobal takes the world's queriesHitTriggers. The search code then needs only one flag.
QueryFilter Filter(const WorldImpl& w, LayerMask mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.mask = mask.value;
  f.triggers =
      q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
  return f;
}

// Stops at the first bad value and logs it under the public method's name. Infinity is refused as
// well as NaN. Box half extents are passed in as radii, one per axis, so they follow the same
// rule.
bool FiniteArgs(const char* query, std::initializer_list<Vector3> vectors, std::initializer_list<float> radii = {}) {
  for (Vector3 v : vectors)
    if (!v.IsFinite()) {
      Log::Error("Physics.{0}: refusing a point or direction that is not a finite number", query);
      return false;
    }
  // Zero is let through on purpose; the callers raise it to 1e-4 when they build the shape.
  for (float r : radii)
    if (!std::isfinite(r) || r < 0) {
      Log::Error("Physics.{0}: refusing a radius or extent of {1}; it must be finite and not negative", query, r);
      return false;
    }
  return true;
}

// Only NaN is logged. Zero or a negative distance quietly means no hit, and infinity passes
// because it is the default range of the casts.
bool ValidDistance(const char* query, float maxDistance) {
  if (std::isnan(maxDistance)) {
    Log::Error("Physics.{0}: refusing a distance that is not a number", query);
    return false;
  }
  return maxDistance > 0;
}

// The capsule between two sphere centres as a y-capsule in a frame.
btTransform CapsuleFrame(Vector3 p0, Vector3 p1, float& halfHeight) {
  // Centres (0,0,0) and (0,4,0) give a halfHeight of 2 and a frame at (0,2,0) with no turn.
  // halfHeight is half the distance between the centres, without the round caps.
  Vector3 axis = p1 - p0;
  halfHeight = axis.Magnitude() * 0.5f;
  // Centres that coincide give no direction to turn toward, so the frame stays unrotated; the
  // capsule is then practically a sphere and its rotation does not matter.
  Quaternion rot = halfHeight > 1e-6f ? Quaternion::FromToRotation(Vector3::Up(), axis) : Quaternion::Identity();
  return detail::MakeTransform((p0 + p1) * 0.5f, rot);
}

// Writes hit only on success, so a caller's earlier value survives a miss, a refused distance or a
// missing world. It takes the first entry as the answer and therefore depends on Sweep putting the
// nearest hit first.
bool SweepOne(const char* name, const btConvexShape& shape, const btTransform& from, Vector3 direction, RaycastHit& hit,
              float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  WorldImpl* w = Impl();
  if (!w || !ValidDistance(name, maxDistance)) return false;
  // Must come before the sweep, and is reached only once the world and the distance have passed.
  w->PrepareQuery();
  std::vector<RaycastHit> hits;
  w->Sweep(shape, from, direction, maxDistance, Filter(*w, mask, q), hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

// The counterpart of SweepOne that keeps the whole list. An empty result can mean no hit, no world
// or a refused distance; only a NaN distance leaves a log line here.
std::vector<RaycastHit> SweepAll(const char* name, const btConvexShape& shape, const btTransform& from,
                                 Vector3 direction, float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  WorldImpl* w = Impl();
  if (!w || !ValidDistance(name, maxDistance)) return hits;
  w->PrepareQuery();
  w->Sweep(shape, from, direction, maxDistance, Filter(*w, mask, q), hits, false);
  return hits;
}

// The shape is a local of the calling query, so it must not be kept beyond this call. The Check
// methods pass anyOnly as true because they look only at whether the list is empty; the Overlap
// methods pass false to get the full list.
std::vector<Collider*> OverlapWith(btCollisionShape& shape, const btTransform& at, LayerMask mask,
                                   QueryTriggerInteraction q, bool anyOnly) {
  std::vector<Collider*> out;
  WorldImpl* w = Impl();
  if (!w) return out;
  w->PrepareQuery();
  w->Overlap(shape, at, Filter(*w, mask, q), out, anyOnly);
  return out;
}

}  // namespace

// Returns the address of a system the world holds, so callers do not own it. Nothing is cached
// here, and a change of current world takes effect on the next call.
PhysicsWorld* Physics::Current() {
  World* w = World::Current();
  return w ? &w->GetSystem<PhysicsWorld>() : nullptr;
}

// Without a world this answers ordinary downward gravity, not zero.
Vector3 Physics::Gravity() {
  PhysicsWorld* p = Current();
  return p ? p->Gravity() : Vector3{0, -9.81f, 0};
}
// A value set while there is no world is dropped, not saved for the next one, and Gravity goes on
// answering its fallback.
void Physics::SetGravity(Vector3 gravity) {
  if (PhysicsWorld* p = Current()) p->SetGravity(gravity);
}
// True without a world, the same as a world's starting value.
bool Physics::QueriesHitTriggers() {
  PhysicsWorld* p = Current();
  return !p || p->QueriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool on) {
  if (PhysicsWorld* p = Current()) p->SetQueriesHitTriggers(on);
}
void Physics::SyncTransforms() {
  if (PhysicsWorld* p = Current()) p->SyncTransforms();
}
// False without a world, unlike QueriesHitTriggers.
bool Physics::AutoSyncTransforms() {
  PhysicsWorld* p = Current();
  return p && p->AutoSyncTransforms();
}
void Physics::SetAutoSyncTransforms(bool on) {
  if (PhysicsWorld* p = Current()) p->SetAutoSyncTransforms(on);
}

// The layer numbers are passed on as given; no range check happens at this level.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* p = Current()) p->IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* p = Current();
  return p && p->GetIgnoreLayerCollision(layer1, layer2);
}
// The colliders are checked before the world is looked up, so a null or dead one is logged even
// when there is no world to change.
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || !a->IsAlive() || !b->IsAlive()) {
    Log::Error("Physics.IgnoreCollision: both colliders must exist");
    return;
  }
  if (PhysicsWorld* p = Current()) p->IgnoreCollision(*a, *b, ignore);
}
// A null collider simply answers false here, with no log line.
bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  PhysicsWorld* p = Current();
  return p && a && b && p->GetIgnoreCollision(*a, *b);
}

// ---- rays ---------------------------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  // The hit is thrown away; this overload exists for callers who need only a yes or no.
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask, q);
}

// The other Raycast overloads and Linecast all end here, so their bad arguments are logged as
// "Raycast". hit is left untouched when the answer is false.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction q) {
  WorldImpl* w = Impl();
  // The world is tested first, so without one bad arguments are not logged. The shape casts check
  // their vectors first and do log them.
  if (!w || !FiniteArgs("Raycast", {origin, direction}) || !ValidDistance("Raycast", maxDistance)) return false;
  w->PrepareQuery();
  std::vector<RaycastHit> hits;
  w->RayAll(Ray(origin, direction), maxDistance, Filter(*w, mask, q), hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  WorldImpl* w = Impl();
  if (!w || !FiniteArgs("RaycastAll", {ray.origin, ray.direction}) || !ValidDistance("RaycastAll", maxDistance))
    return hits;
  w->PrepareQuery();
  // The final false asks for all hits, where Raycast passes true because it uses just the first.
  w->RayAll(ray, maxDistance, Filter(*w, mask, q), hits, false);
  return hits;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction q) {
  WorldImpl* w = Impl();
  if (!w || !FiniteArgs("RaycastNonAlloc", {ray.origin, ray.direction}) ||
      !ValidDistance("RaycastNonAlloc", maxDistance))
    return 0;
  w->PrepareQuery();
  // This buffer belongs to the world and keeps its capacity between calls, which spares an
  // allocation per query. Its contents last only until the next use, so the hits are copied out
  // before returning.
  std::vector<RaycastHit>& hits = w->queryScratch;
  w->RayAll(ray, maxDistance, Filter(*w, mask, q), hits, false);
  // With five hits and room for three, the first three are written and 3 is returned; the count
  // does not reveal that more were found. An empty span gives 0.
  std::size_t n = std::min(hits.size(), results.size());
  std::copy_n(hits.begin(), n, results.begin());
  return static_cast<int>(n);
}

bool Physics::Linecast(Vector3 start, Vector3 end, LayerMask mask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Linecast(start, end, hit, mask, q);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("Linecast", {start, end})) return false;
  Vector3 d = end - start;
  float length = d.Magnitude();
  // Identical end points have no direction, and the division below would produce NaN.
  if (length <= 0) return false;
  // Dividing by the length makes the direction a unit vector, so the length serves as the distance
  // and the ray stops at the end point. From (0,0,0) to (0,3,4) the direction is (0,0.6,0.8) and
  // the distance 5.
  return Raycast(start, d / length, hit, length, mask, q);
}

// ---- casts --------------------------------------------------------------------------------------

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("SphereCast", {origin, direction}, {radius})) return false;
  // A zero radius is valid input and is raised to 1e-4 so that the shape still has some size.
  btSphereShape shape(std::max(radius, 1e-4f));
  // A sphere looks the same from every side, so the identity rotation is enough.
  return SweepOne("SphereCast", shape, btTransform(btQuaternion::getIdentity(), ToBt(origin)), direction, hit,
                  maxDistance, mask, q);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction q) {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, LayerMask mask,
                                               QueryTriggerInteraction q) {
  if (!FiniteArgs("SphereCastAll", {ray.origin, ray.direction}, {radius})) return {};
  btSphereShape shape(std::max(radius, 1e-4f));
  return SweepAll("SphereCastAll", shape, btTransform(btQuaternion::getIdentity(), ToBt(ray.origin)), ray.direction,
                  maxDistance, mask, q);
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
                      float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("BoxCast", {center, direction}, {halfExtents.x, halfExtents.y, halfExtents.z})) return false;
  // Each axis is raised on its own, so a flat box of (1,0,2) becomes (1,0.0001,2) and keeps its
  // other sides.
  btBoxShape shape(ToBt(Vector3::Max(halfExtents, Vector3::One() * 1e-4f)));
  return SweepOne("BoxCast", shape, detail::MakeTransform(center, orientation), direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction q) {
  if (!FiniteArgs("BoxCastAll", {center, direction}, {halfExtents.x, halfExtents.y, halfExtents.z})) return {};
  btBoxShape shape(ToBt(Vector3::Max(halfExtents, Vector3::One() * 1e-4f)));
  return SweepAll("BoxCastAll", shape, detail::MakeTransform(center, orientation), direction, maxDistance, mask, q);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("CapsuleCast", {point1, point2, direction}, {radius})) return false;
  float hh = 0;
  // Fills hh as well as the frame, so it has to run before the shape is built.
  btTransform frame = CapsuleFrame(point1, point2, hh);
  // Bullet measures a capsule's height between the sphere centres, hence 2 * hh with no radius
  // added. Centres 2 apart with radius 0.5 pass a height of 2, and the capsule is 3 long from tip
  // to tip.
  btCapsuleShape shape(std::max(radius, 1e-4f), 2 * hh);
  return SweepOne("CapsuleCast", shape, frame, direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("CapsuleCastAll", {point1, point2, direction}, {radius})) return {};
  float hh = 0;
  btTransform frame = CapsuleFrame(point1, point2, hh);
  btCapsuleShape shape(std::max(radius, 1e-4f), 2 * hh);
  return SweepAll("CapsuleCastAll", shape, frame, direction, maxDistance, mask, q);
}

// ---- overlaps -----------------------------------------------------------------------------------

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, LayerMask mask,
                                              QueryTriggerInteraction q) {
  if (!FiniteArgs("OverlapSphere", {position}, {radius})) return {};
  btSphereShape shape(std::max(radius, 1e-4f));
  return OverlapWith(shape, btTransform(btQuaternion::getIdentity(), ToBt(position)), mask, q, false);
}

// OverlapSphere first builds the complete list in its own vector; the span only limits how much of
// it is copied. Colliders beyond the span are dropped without notice, and a refused radius or
// position gives 0.
int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, LayerMask mask,
                                   QueryTriggerInteraction q) {
  std::vector<Collider*> all = OverlapSphere(position, radius, mask, q);
  std::size_t n = std::min(all.size(), results.size());
  std::copy_n(all.begin(), n, results.begin());
  return static_cast<int>(n);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, LayerMask mask,
                                           QueryTriggerInteraction q) {
  if (!FiniteArgs("OverlapBox", {center}, {halfExtents.x, halfExtents.y, halfExtents.z})) return {};
  btBoxShape shape(ToBt(Vector3::Max(halfExtents, Vector3::One() * 1e-4f)));
  return OverlapWith(shape, detail::MakeTransform(center, orientation), mask, q, false);
}

std::vector<Collider*> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, LayerMask mask,
                                               QueryTriggerInteraction q) {
  if (!FiniteArgs("OverlapCapsule", {point0, point1}, {radius})) return {};
  float hh = 0;
  btTransform frame = CapsuleFrame(point0, point1, hh);
  btCapsuleShape shape(std::max(radius, 1e-4f), 2 * hh);
  return OverlapWith(shape, frame, mask, q, false);
}

// False also covers refused arguments and a missing world, so it does not prove the space is
// empty. The default mask differs from OverlapSphere's: a collider on layer 2 is found there but
// not here unless the caller passes a wider mask.
bool Physics::CheckSphere(Vector3 position, float radius, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("CheckSphere", {position}, {radius})) return false;
  btSphereShape shape(std::max(radius, 1e-4f));
  return !OverlapWith(shape, btTransform(btQuaternion::getIdentity(), ToBt(position)), mask, q, true).empty();
}

bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, LayerMask mask,
                       QueryTriggerInteraction q) {
  if (!FiniteArgs("CheckBox", {center}, {halfExtents.x, halfExtents.y, halfExtents.z})) return false;
  btBoxShape shape(ToBt(Vector3::Max(halfExtents, Vector3::One() * 1e-4f)));
  return !OverlapWith(shape, detail::MakeTransform(center, orientation), mask, q, true).empty();
}

bool Physics::CheckCapsule(Vector3 start, Vector3 end, float radius, LayerMask mask, QueryTriggerInteraction q) {
  if (!FiniteArgs("CheckCapsule", {start, end}, {radius})) return false;
  float hh = 0;
  btTransform frame = CapsuleFrame(start, end, hh);
  btCapsuleShape shape(std::max(radius, 1e-4f), 2 * hh);
  // Passing true for anyOnly is enough, since one collider already settles the answer.
  return !OverlapWith(shape, frame, mask, q, true).empty();
}

}  // namespace Engine
