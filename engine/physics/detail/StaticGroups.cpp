// Static colliders merged per grid cell, layer and trigger flag into one compound object each, so
// Bullet's passes over every object each step (kinematic state, activation, boxes, islands) run over
// cells rather than over every building and lamp. Queries and contacts still name the colliders: a
// child's index in the compound leads back to it.
#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine::detail {
namespace {

// Past this many cells from the grid's origin a collider stays its own object (its cell would not
// fit an int).
constexpr float kMaxCells = 1e6f;

}  // namespace

bool WorldImpl::MayMerge(const ColliderState& st, const btTransform& frame) const {
  if (!(staticCellSize > 0) || st.moves || !st.shape) return false;
  // A concave mesh's hits name its triangles, where a compound would name its children.
  if (st.desc.kind == ShapeDesc::Kind::ConcaveMesh) return false;
  const float x = (frame.getOrigin().x() - staticCellOriginX) / staticCellSize;
  const float z = (frame.getOrigin().z() - staticCellOriginZ) / staticCellSize;
  return std::fabs(x) < kMaxCells && std::fabs(z) < kMaxCells;  // false for NaN too
}

void WorldImpl::JoinGroup(Collider& c, const btTransform& frame) {
  ColliderState* st = PhysicsAccess::State(c);
  StaticGroupKey key;
  key.x = static_cast<int>(std::floor((frame.getOrigin().x() - staticCellOriginX) / staticCellSize));
  key.z = static_cast<int>(std::floor((frame.getOrigin().z() - staticCellOriginZ) / staticCellSize));
  key.layer = st->layer;
  key.trigger = st->trigger;
  std::unique_ptr<StaticGroup>& slot = groups[key];
  if (!slot) {
    slot = std::make_unique<StaticGroup>();
    StaticGroup& g = *slot;
    g.key = key;
    g.compound = std::make_unique<btCompoundShape>(true, 0);
    g.object = std::make_unique<btCollisionObject>();
    g.object->setCollisionShape(g.compound.get());
    g.actor.kind = Actor::Kind::Merged;
    g.actor.group = &g;
    g.object->setUserPointer(&g.actor);
    g.object->setCollisionFlags(kStaticFlags | (key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    g.object->setFriction(0.6f);
  }
  StaticGroup& g = *slot;
  g.compound->addChildShape(frame, st->shape.get());
  st->mode = ColliderState::Mode::Merged;
  st->group = &g;
  st->childIndex = static_cast<int>(g.children.size());
  g.children.push_back(&c);
  st->placed = frame;
  Transform* t = st->transform;
  st->srcPosition = t->Position();
  st->srcRotation = t->Rotation();
  g.widened = true;
  ++g.unsorted;
  if (!g.dirty) {
    g.dirty = true;
    dirtyGroups.push_back(&g);
  }
  // From the per-step passes to the watch.
  colliderStates[st->stepIndex] = nullptr;
  statesHaveHoles = true;
  st->stepIndex = mergedWatch.size();
  mergedWatch.push_back({t, st->gameObject, t->WorldVersion(), st->layer, st});
}

void WorldImpl::LeaveGroup(Collider& c, bool wake) {
  ColliderState* st = PhysicsAccess::State(c);
  StaticGroup& g = *st->group;
  btVector3 mn, mx;
  st->shape->getAabb(st->placed, mn, mx);
  // The compound moves its last child into the gap; the list follows it.
  const auto index = static_cast<std::size_t>(st->childIndex);
  g.compound->removeChildShapeByIndex(st->childIndex);
  g.children[index] = g.children.back();
  g.children.pop_back();
  if (index < g.children.size()) PhysicsAccess::State(*g.children[index])->childIndex = st->childIndex;
  // Manifolds of resting pairs, which the step does not revisit, still hold the old child indices.
  g.shrunk = true;
  if (!g.dirty) {
    g.dirty = true;
    dirtyGroups.push_back(&g);
  }
  st->group = nullptr;
  st->childIndex = -1;

  mergedWatch[st->stepIndex] = mergedWatch.back();
  mergedWatch[st->stepIndex].state->stepIndex = st->stepIndex;
  mergedWatch.pop_back();
  st->stepIndex = colliderStates.size();
  colliderStates.push_back(st);
  st->checkedVersion = 0;
  st->placedVersion = 0;
  if (wake) WakeAround(mn, mx);
}

void WorldImpl::FinishGroups() {
  for (StaticGroup* g : dirtyGroups) {
    g->dirty = false;
    if (g->children.empty()) {
      if (g->inWorld) dynamics.removeCollisionObject(g->object.get());
      groups.erase(g->key);
      continue;
    }
    if (g->shrunk) g->compound->recalculateLocalAabb();
    // Rebuilt once a quarter of the children came since the last time, so a city's cells are
    // sorted once after they are built and a child added later costs no rebuild.
    if (g->unsorted * 4 >= g->children.size()) {
      g->compound->getDynamicAabbTree()->optimizeTopDown();
      g->unsorted = 0;
    }
    if (!g->inWorld) {
      AddGroupProxy([&] { dynamics.addCollisionObject(g->object.get()); });
      g->object->forceActivationState(ISLAND_SLEEPING);
      g->inWorld = true;
    } else if (g->shrunk || g->widened) {
      if (g->shrunk) dynamics.getPairCache()->cleanProxyFromPairs(g->object->getBroadphaseHandle(), &dispatcher);
      dynamics.updateSingleAabb(g->object.get());
    }
    g->shrunk = g->widened = false;
  }
  dirtyGroups.clear();
}

void WorldImpl::RegroupStatics() {
  // Every static collider that may merge is taken out now and placed anew by the next flush.
  std::vector<Collider*> statics;
  for (const MergedWatch& w : mergedWatch) statics.push_back(w.state->owner);
  for (const ColliderState* st : colliderStates)
    if (st && st->mode == ColliderState::Mode::Static && !st->moves) statics.push_back(st->owner);
  for (Collider* c : statics) {
    Detach(*c, false);
    MarkDirty(*c);
  }
}

}  // namespace Engine::detail
