// Ray, sweep and overlap queries against the simulation, with layer masks and the trigger choice.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/StableSort.h"
#include "engine/physics/detail/Internal.h"

namespace Engine::detail {
namespace {

// Rays and sweeps longer than this are cut to it; the city is far smaller.
constexpr float kMaxQueryLength = 1e6f;

const Actor* ActorOf(const btCollisionObject* o) { return static_cast<const Actor*>(o->getUserPointer()); }

void SortHits(std::vector<RaycastHit>& hits) {
  StableSort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
}

struct RayGather;

// Walks a tree of boxes along a ray, nearer child first, and for a nearest-hit query stops
// descending into boxes that begin beyond the best hit so far. Bullet's own walk keeps the full
// length throughout, which in a city visits every box the whole ray crosses.
template <class Leaf>
void NearestFirstRayWalk(const btDbvtNode* root, const btVector3& from, const btVector3& dir, float length,
                         const RayGather& g, std::vector<const btDbvtNode*>& stack, Leaf&& leaf);

// Visits the broadphase leaves a ray crosses and tests each collider exactly.
struct RayGather : btBroadphaseRayCallback {
  const WorldImpl* world = nullptr;
  const QueryFilter* filter = nullptr;
  Vector3 origin, direction;
  float maxDistance = 0;
  bool closestOnly = false;
  std::vector<RaycastHit>* out = nullptr;

  void Test(Collider& c, const btCollisionShape* shape, const btTransform& frame) {
    if (!world->Passes(c, *filter)) return;
    const ColliderState* st = PhysicsAccess::State(c);
    float limit = closestOnly && !out->empty() ? out->front().distance : maxDistance;
    float distance = 0;
    Vector3 normal;
    int triangle = -1;
    if (!ShapeRaycast(st->desc, shape, frame, origin, direction, limit, distance, normal, triangle)) return;
    RaycastHit hit;
    hit.point = origin + direction * distance;
    hit.normal = normal;
    hit.distance = distance;
    hit.triangleIndex = triangle;
    hit.collider = &c;
    hit.rigidbody = st->body;
    if (closestOnly) {
      if (out->empty())
        out->push_back(hit);
      else if (distance < out->front().distance ||
               (distance == out->front().distance && c.GetInstanceID() < out->front().collider->GetInstanceID()))
        out->front() = hit;
    } else {
      out->push_back(hit);
    }
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const Actor* a = ActorOf(o);
    if (!a || !world->ActorPasses(*a, *filter)) return true;
    if (a->kind == Actor::Kind::Merged) {
      // The group's own tree of child boxes, walked the same way as the broadphase; the group
      // stands at the origin, so its children's transforms are their world frames.
      thread_local std::vector<const btDbvtNode*> stack;
      const StaticGroup& group = *a->group;
      const btCompoundShape& compound = *group.compound;
      NearestFirstRayWalk(compound.getDynamicAabbTree()->m_root, ToBt(origin), ToBt(direction), m_lambda_max, *this,
                          stack, [&](const btDbvtNode* leaf) {
                            const int i = leaf->dataAsInt;
                            Test(*group.children[static_cast<std::size_t>(i)], compound.getChildShape(i),
                                 compound.getChildTransform(i));
                          });
      return true;
    }
    if (a->kind != Actor::Kind::Body) {
      Test(*a->collider, o->getCollisionShape(), o->getWorldTransform());
      return true;
    }
    const BodyState* bs = PhysicsAccess::State(*a->body);
    const btTransform& bodyFrame = o->getWorldTransform();
    for (std::size_t i = 0; i < bs->children.size(); ++i) {
      Collider* c = bs->children[i];
      Test(*c, bs->compound->getChildShape(static_cast<int>(i)),
           bodyFrame * bs->compound->getChildTransform(static_cast<int>(i)));
    }
    return true;
  }
};

template <class Leaf>
void NearestFirstRayWalk(const btDbvtNode* root, const btVector3& from, const btVector3& dir, float length,
                         const RayGather& g, std::vector<const btDbvtNode*>& stack, Leaf&& leaf) {
  if (!root) return;
  stack.clear();
  stack.push_back(root);
  while (!stack.empty()) {
    const btDbvtNode* node = stack.back();
    stack.pop_back();
    // A little past the best hit, so a box entered exactly at it is still tested for a tie.
    const float limit = g.closestOnly && !g.out->empty() ? g.out->front().distance + 1e-4f : length;
    btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
    btScalar tmin = 0;
    if (!btRayAabb2(from, g.m_rayDirectionInverse, g.m_signs, bounds, tmin, 0, limit)) continue;
    if (node->isinternal()) {
      const btDbvtNode* a = node->childs[0];
      const btDbvtNode* b = node->childs[1];
      if ((a->volume.Center() - from).dot(dir) < (b->volume.Center() - from).dot(dir)) std::swap(a, b);
      stack.push_back(a);  // the farther one waits
      stack.push_back(b);
    } else {
      leaf(node);
    }
  }
}

void NearestFirstBroadphaseWalk(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& dir, float length,
                                RayGather& g) {
  thread_local std::vector<const btDbvtNode*> stack;
  for (btDbvt& set : broadphase.m_sets)
    NearestFirstRayWalk(set.m_root, from, dir, length, g, stack,
                        [&g](const btDbvtNode* leaf) { g.process(static_cast<const btBroadphaseProxy*>(leaf->data)); });
}

struct SweepGather : btCollisionWorld::ConvexResultCallback {
  const WorldImpl* world = nullptr;
  const QueryFilter* filter = nullptr;
  Vector3 direction;
  float length = 0;
  bool closestOnly = false;
  std::vector<RaycastHit>* out = nullptr;
  // Groups the sweep's path crosses, swept child by child afterwards through their own trees:
  // Bullet would test every child inside the box round the whole path.
  std::vector<const StaticGroup*>* groups = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Actor* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!a || !world->ActorPasses(*a, *filter)) return false;
    if (a->kind == Actor::Kind::Merged) {
      groups->push_back(a->group);
      return false;
    }
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Bullet answers a shape that overlaps a collider at the start with a hit at no distance.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    const Actor* a = ActorOf(r.m_hitCollisionObject);
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = a && (a->kind == Actor::Kind::Body || a->kind == Actor::Kind::Merged)
                      ? world->Resolve(r.m_hitCollisionObject, child)
                      : world->Resolve(r.m_hitCollisionObject, -1);
    if (!c || !world->Passes(*c, *filter)) return m_closestHitFraction;
    Vector3 n = FromBt(normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal)
                    .Normalized();
    if (Vector3::Dot(n, direction) > 0) n = -n;
    RaycastHit hit;
    hit.point = FromBt(r.m_hitPointLocal);
    hit.normal = n;
    hit.distance = r.m_hitFraction * length;
    hit.collider = c;
    hit.rigidbody = PhysicsAccess::State(*c)->body;
    if (a && a->kind == Actor::Kind::Static && PhysicsAccess::State(*c)->desc.kind == ShapeDesc::Kind::ConcaveMesh &&
        r.m_localShapeInfo)
      hit.triangleIndex = r.m_localShapeInfo->m_triangleIndex;
    if (closestOnly) {
      // Ties go to the lower instance id, so the answer does not hang on the order of the walk.
      if (out->empty() || hit.distance < out->front().distance ||
          (hit.distance == out->front().distance && c->GetInstanceID() < out->front().collider->GetInstanceID())) {
        out->clear();
        out->push_back(hit);
        m_closestHitFraction = r.m_hitFraction;
      }
      return m_closestHitFraction;
    }
    // Every hit, so the fraction Bullet prunes with stays at the full length; one entry per collider.
    for (RaycastHit& h : *out)
      if (h.collider == c) {
        if (hit.distance < h.distance) h = hit;
        return m_closestHitFraction;
      }
    out->push_back(hit);
    return m_closestHitFraction;
  }
};

// Hands a group child's hits on with the child's index, as Bullet does for compounds it sweeps itself.
struct ChildSweep : btCollisionWorld::ConvexResultCallback {
  SweepGather* gather = nullptr;
  int child = -1;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
    const btScalar result = gather->addSingleResult(r, normalInWorldSpace);
    m_closestHitFraction = gather->m_closestHitFraction;
    return result;
  }
};

// The children of the groups a sweep crossed whose boxes, grown by the swept shape's, the path
// enters, each swept exactly as Bullet sweeps an object of its own.
void SweepGroups(SweepGather& g, const btConvexShape& shape, const btTransform& from, const btTransform& to) {
  const btVector3 path = to.getOrigin() - from.getOrigin();
  const btVector3 dir = path.normalized();
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    signs[i] = inverse[i] < 0;
  }
  btTransform turn(from.getBasis());
  btVector3 shapeMin, shapeMax;
  shape.getAabb(turn, shapeMin, shapeMax);
  // Grown as the broadphase grows its boxes, so a child is tried wherever an object of its own was.
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  shapeMin -= slack;
  shapeMax += slack;
  struct Leaves : btDbvt::ICollide {
    SweepGather* g = nullptr;
    const StaticGroup* group = nullptr;
    const btConvexShape* shape = nullptr;
    const btTransform *from = nullptr, *to = nullptr;
    void Process(const btDbvtNode* leaf) override {
      const int i = leaf->dataAsInt;
      ChildSweep child;
      child.gather = g;
      child.child = i;
      child.m_closestHitFraction = g->m_closestHitFraction;
      btCollisionWorld::objectQuerySingle(shape, *from, *to, group->object.get(), group->compound->getChildShape(i),
                                          group->compound->getChildTransform(i), child, 0);
    }
  } leaves;
  leaves.g = &g;
  leaves.shape = &shape;
  leaves.from = &from;
  leaves.to = &to;
  thread_local btAlignedObjectArray<const btDbvtNode*> stack;
  const float length = dir.dot(path);
  for (const StaticGroup* group : *g.groups) {
    leaves.group = group;
    // A nearest-hit sweep need not look past the best hit so far.
    const float reach = g.closestOnly && !g.out->empty() ? std::min(length, g.out->front().distance + 1e-4f) : length;
    const btDbvt* tree = group->compound->getDynamicAabbTree();
    tree->rayTestInternal(tree->m_root, from.getOrigin(), to.getOrigin(), inverse, signs, reach, shapeMin, shapeMax,
                          stack, leaves);
  }
}

struct OverlapGather : btCollisionWorld::ContactResultCallback {
  const WorldImpl* world = nullptr;
  const QueryFilter* filter = nullptr;
  const btCollisionObject* probe = nullptr;
  std::vector<Collider*>* out = nullptr;
  bool anyOnly = false;
  // Groups the probe's box meets, tested child by child afterwards through their own trees: Bullet's
  // compound test sets up a slot for every child of the cell.
  std::vector<const StaticGroup*>* groups = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (anyOnly && !out->empty()) return false;
    const Actor* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!a || !world->ActorPasses(*a, *filter)) return false;
    if (a->kind == Actor::Kind::Merged) {
      groups->push_back(a->group);
      return false;
    }
    return true;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
    int index = firstIsProbe ? i1 : i0;
    Collider* c = nullptr;
    for (const btCollisionObjectWrapper* p = w; p && !c; p = p->m_parent)
      if (p->getCollisionShape() && p->getCollisionShape()->getUserPointer())
        c = static_cast<Collider*>(p->getCollisionShape()->getUserPointer());
    if (!c) c = world->Resolve(w->getCollisionObject(), index);
    if (!c || !world->Passes(*c, *filter)) return 0;
    if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

// Hands the contact points of one pair to a callback, as Bullet's own contact test does.
struct BridgedResult : btManifoldResult {
  btCollisionWorld::ContactResultCallback* callback = nullptr;
  BridgedResult(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                btCollisionWorld::ContactResultCallback& cb)
      : btManifoldResult(w0, w1), callback(&cb) {}
  void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
    const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
    const btCollisionObjectWrapper* a = swapped ? m_body1Wrap : m_body0Wrap;
    const btCollisionObjectWrapper* b = swapped ? m_body0Wrap : m_body1Wrap;
    const btVector3 pointOnA = pointOnB + normalOnB * depth;
    btManifoldPoint pt(a->getWorldTransform().invXform(pointOnA), b->getWorldTransform().invXform(pointOnB), normalOnB,
                       depth);
    pt.m_positionWorldOnA = pointOnA;
    pt.m_positionWorldOnB = pointOnB;
    pt.m_partId0 = swapped ? m_partId1 : m_partId0;
    pt.m_partId1 = swapped ? m_partId0 : m_partId1;
    pt.m_index0 = swapped ? m_index1 : m_index0;
    pt.m_index1 = swapped ? m_index0 : m_index1;
    callback->addSingleResult(pt, a, pt.m_partId0, pt.m_index0, b, pt.m_partId1, pt.m_index1);
  }
};

// The probe against the children of the groups it met whose boxes it meets, each tested exactly as
// Bullet tests an object of its own: through a temporary object with the child's shape and frame.
void OverlapGroups(WorldImpl& w, OverlapGather& g, btCollisionObject& probe) {
  btVector3 mn, mx;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), mn, mx);
  // Grown as the broadphase grows its boxes, so a child is tried wherever an object of its own was.
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btDbvtVolume box = btDbvtVolume::FromMM(mn - slack, mx + slack);
  struct Leaves : btDbvt::ICollide {
    WorldImpl* world = nullptr;
    OverlapGather* g = nullptr;
    btCollisionObject* probe = nullptr;
    btCollisionObject child;
    const StaticGroup* group = nullptr;
    void Process(const btDbvtNode* leaf) override {
      if (g->anyOnly && !g->out->empty()) return;
      const int i = leaf->dataAsInt;
      child.setCollisionShape(const_cast<btCollisionShape*>(group->compound->getChildShape(i)));
      child.setWorldTransform(group->compound->getChildTransform(i));
      btCollisionObjectWrapper probeWrap(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1,
                                         -1);
      btCollisionObjectWrapper childWrap(nullptr, child.getCollisionShape(), &child, child.getWorldTransform(), -1, -1);
      btCollisionAlgorithm* algorithm =
          world->dispatcher.findAlgorithm(&probeWrap, &childWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
      if (!algorithm) return;
      BridgedResult result(&probeWrap, &childWrap, *g);
      result.m_closestPointDistanceThreshold = g->m_closestDistanceThreshold;
      algorithm->processCollision(&probeWrap, &childWrap, world->dynamics.getDispatchInfo(), &result);
      algorithm->~btCollisionAlgorithm();
      world->dispatcher.freeCollisionAlgorithm(algorithm);
    }
  } leaves;
  leaves.world = &w;
  leaves.g = &g;
  leaves.probe = &probe;
  for (const StaticGroup* group : *g.groups) {
    leaves.group = group;
    const btDbvt* tree = group->compound->getDynamicAabbTree();
    tree->collideTV(tree->m_root, box, leaves);
  }
}

}  // namespace

void WorldImpl::PrepareQuery() {
  if (autoSync)
    SyncPlacements();
  else
    Flush();
}

void WorldImpl::RayAll(const Ray& ray, float maxDistance, const QueryFilter& f, std::vector<RaycastHit>& out,
                       bool closestOnly) {
  out.clear();
  Vector3 dir = ray.direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return;
  float length = std::min(maxDistance, kMaxQueryLength);
  RayGather g;
  g.world = this;
  g.filter = &f;
  g.origin = ray.origin;
  g.direction = dir;
  g.maxDistance = length;
  g.closestOnly = closestOnly;
  g.out = &out;
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
  btVector3 rd = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    g.m_rayDirectionInverse[i] = rd[i] == 0 ? BT_LARGE_FLOAT : 1 / rd[i];
    g.m_signs[i] = g.m_rayDirectionInverse[i] < 0;
  }
  g.m_lambda_max = rd.dot(to - from);
  if (closestOnly)
    NearestFirstBroadphaseWalk(broadphase, from, rd, g.m_lambda_max, g);
  else
    broadphase.rayTest(from, to, g);
  if (!closestOnly) SortHits(out);
}

void WorldImpl::Sweep(const btConvexShape& shape, const btTransform& from, Vector3 direction, float maxDistance,
                      const QueryFilter& f, std::vector<RaycastHit>& out, bool closestOnly) {
  out.clear();
  Vector3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return;
  float length = std::min(maxDistance, kMaxQueryLength);
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(dir * length));
  SweepGather g;
  g.world = this;
  g.filter = &f;
  g.direction = dir;
  g.length = length;
  g.closestOnly = closestOnly;
  g.out = &out;
  thread_local std::vector<const StaticGroup*> groups;
  groups.clear();
  g.groups = &groups;
  dynamics.convexSweepTest(&shape, from, to, g, 0);
  SweepGroups(g, shape, from, to);
  SortHits(out);
}

void WorldImpl::Overlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f,
                        std::vector<Collider*>& out, bool anyOnly) {
  out.clear();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(at);
  OverlapGather g;
  g.world = this;
  g.filter = &f;
  g.probe = &probe;
  g.out = &out;
  g.anyOnly = anyOnly;
  thread_local std::vector<const StaticGroup*> groups;
  groups.clear();
  g.groups = &groups;
  dynamics.contactTest(&probe, g);
  OverlapGroups(*this, g, probe);
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

}  // namespace Engine::detail
