// Which pairs may touch, which pairs touch after a step, and the enter, stay and exit callbacks.
#include <algorithm>
#include <exception>

#include "engine/core/HookCall.h"
#include "engine/physics/detail/Internal.h"

namespace Engine::detail {
namespace {

// A pair starts touching within this gap and keeps touching until the gap passes the second one, so a
// resting body never flickers between enter and exit.
constexpr float kEnterGap = 0.005f;
constexpr float kStayGap = 0.02f;

enum EventKind { kEnter = 0, kStay = 1, kExit = 2 };

const Actor* ActorOf(const btCollisionObject* o) { return static_cast<const Actor*>(o->getUserPointer()); }

Rigidbody* BodyOf(const Actor& a) {
  return a.kind == Actor::Kind::Body || a.kind == Actor::Kind::Follower ? a.body : nullptr;
}

bool TriggerOf(const Actor& a) {
  if (a.kind == Actor::Kind::Merged) return a.group->key.trigger;
  return a.kind != Actor::Kind::Body && a.collider->IsTrigger();
}

bool IsEngineComponent(Component* c) {
  return dynamic_cast<Transform*>(c) || dynamic_cast<Collider*>(c) || dynamic_cast<Rigidbody*>(c) ||
         dynamic_cast<Joint*>(c);
}

// The components that hear about a collider: those of its object and of its body's object.
std::vector<Ref<Component>> Listeners(GameObject* own, GameObject* bodyObject) {
  std::vector<Ref<Component>> out;
  auto add = [&out](GameObject* go) {
    for (auto& comp : go->Components())
      if (!IsEngineComponent(comp.get())) out.emplace_back(comp.get());
  };
  add(own);
  if (bodyObject) add(bodyObject);
  return out;
}

std::size_t CountOf(const GameObject* go) { return go ? go->Components().size() : 0; }
Ref<Component> LastOf(const GameObject* go) {
  return go && !go->Components().empty() ? Ref<Component>(go->Components().back().get()) : Ref<Component>();
}
bool Unchanged(const GameObject* go, std::size_t count, const Ref<Component>& last) {
  return CountOf(go) == count && (count == 0 || last.Get() == go->Components().back().get());
}

Vector3 VelocityOf(const Collider& c) {
  ColliderState* st = PhysicsAccess::State(c);
  if (!st || !st->body) return {};
  BodyState* bs = PhysicsAccess::State(*st->body);
  return bs ? bs->preStepVelocity : Vector3{};
}

bool Awake(const Collider& c) {
  ColliderState* st = PhysicsAccess::State(c);
  if (!st || !st->body) return false;
  BodyState* bs = PhysicsAccess::State(*st->body);
  return bs && bs->body->isActive();
}

}  // namespace

// ---- filters ------------------------------------------------------------------------------------

bool WorldImpl::Ignored(const Collider& a, const Collider& b) const {
  if (ignoredPairs.empty()) return false;
  int x = a.GetInstanceID(), y = b.GetInstanceID();
  return ignoredPairs.count({std::min(x, y), std::max(x, y)}) > 0;
}

bool WorldImpl::MayInteract(const Actor& a, const Actor& b) const {
  Rigidbody* ba = BodyOf(a);
  Rigidbody* bb = BodyOf(b);
  if (!ba && !bb) return false;
  if (ba && ba == bb) return false;
  bool ta = TriggerOf(a);
  bool tb = TriggerOf(b);
  if (!ta && !tb) {
    // Solid contact needs a dynamic body on one side.
    bool da = a.kind == Actor::Kind::Body && !a.body->IsKinematic();
    bool db = b.kind == Actor::Kind::Body && !b.body->IsKinematic();
    if (!da && !db) return false;
  }
  auto layer = [](const Actor& x) {
    return x.kind == Actor::Kind::Merged ? x.group->key.layer : PhysicsAccess::State(*x.collider)->layer;
  };
  auto bits = [&layer](const Actor& x) -> std::uint32_t {
    if (x.kind == Actor::Kind::Body) return PhysicsAccess::State(*x.body)->layerBits;
    return 1u << layer(x);
  };
  auto touches = [this, &layer](const Actor& x) -> std::uint32_t {
    if (x.kind == Actor::Kind::Body) return PhysicsAccess::State(*x.body)->collidesWith;
    return layerMatrix[static_cast<std::size_t>(layer(x))];
  };
  if ((touches(a) & bits(b)) == 0) return false;
  // Pairs kept apart are checked here between two colliders of their own, and child by child
  // (Bullet's child-pair hook) where a compound is involved.
  if (a.collider && b.collider && Ignored(*a.collider, *b.collider)) return false;
  return true;
}

bool WorldImpl::CollidersMayInteract(const Collider& a, const Collider& b) const {
  ColliderState* sa = PhysicsAccess::State(a);
  ColliderState* sb = PhysicsAccess::State(b);
  if (!sa || !sb || sa->mode == ColliderState::Mode::Detached || sb->mode == ColliderState::Mode::Detached)
    return false;
  return LayersTouch(sa->layer, sb->layer) && !Ignored(a, b);
}

bool WorldImpl::Passes(const Collider& c, const QueryFilter& f) const {
  ColliderState* st = PhysicsAccess::State(c);
  if (!st) return false;
  if (st->mode != ColliderState::Mode::Static && st->mode != ColliderState::Mode::Follower &&
      st->mode != ColliderState::Mode::Child && st->mode != ColliderState::Mode::Merged)
    return false;
  if (((f.mask >> st->layer) & 1u) == 0) return false;
  if (c.IsTrigger() && !f.triggers) return false;
  return !(f.ignoreBody && st->body == f.ignoreBody);
}

bool WorldImpl::ActorPasses(const Actor& a, const QueryFilter& f) const {
  if (a.kind == Actor::Kind::Body) {
    if (f.ignoreBody == a.body) return false;
    return (PhysicsAccess::State(*a.body)->layerBits & f.mask) != 0;
  }
  if (a.kind == Actor::Kind::Merged)
    return ((f.mask >> a.group->key.layer) & 1u) && (f.triggers || !a.group->key.trigger);
  return Passes(*a.collider, f);
}

Collider* WorldImpl::Resolve(const btCollisionObject* object, int childIndex) const {
  const Actor* a = ActorOf(object);
  if (!a) return nullptr;
  if (a->kind == Actor::Kind::Merged) {
    const auto& children = a->group->children;
    return childIndex >= 0 && static_cast<std::size_t>(childIndex) < children.size()
               ? children[static_cast<std::size_t>(childIndex)]
               : nullptr;
  }
  if (a->kind != Actor::Kind::Body) return a->collider;
  const BodyState* bs = PhysicsAccess::State(*a->body);
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < bs->children.size())
    return bs->children[static_cast<std::size_t>(childIndex)];
  return bs->children.size() == 1 ? bs->children.front() : nullptr;
}

// ---- after the step -----------------------------------------------------------------------------

bool WorldImpl::ShapeFrame(const Collider& c, const btCollisionShape*& shape, btTransform& frame) const {
  const ColliderState* st = PhysicsAccess::State(c);
  if (!st || !st->shape) return false;
  shape = st->shape.get();
  if (st->object) {
    frame = st->object->getWorldTransform();
    return true;
  }
  if (st->mode == ColliderState::Mode::Merged) {
    frame = st->placed;  // the group stands at the origin
    return true;
  }
  if (st->mode != ColliderState::Mode::Child || st->childIndex < 0) return false;
  const BodyState* bs = PhysicsAccess::State(*st->body);
  if (bs->compoundDirty) return false;
  frame = bs->body->getWorldTransform() * bs->compound->getChildTransform(st->childIndex);
  return true;
}

bool WorldImpl::Proximity(const Collider& lo, const Collider& hi, float within, std::vector<ContactPoint>& points,
                          float& gap) {
  const btCollisionShape *sa = nullptr, *sb = nullptr;
  btTransform fa, fb;
  if (!ShapeFrame(lo, sa, fa) || !ShapeFrame(hi, sb, fb)) return false;
  btCollisionObject a, b;
  a.setCollisionShape(const_cast<btCollisionShape*>(sa));
  a.setWorldTransform(fa);
  b.setCollisionShape(const_cast<btCollisionShape*>(sb));
  b.setWorldTransform(fb);
  struct Near : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first = nullptr;
    Collider* lo = nullptr;
    Collider* hi = nullptr;
    std::vector<ContactPoint>* out = nullptr;
    float gap = Mathf::Infinity;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      // The normal points from the second object toward the first; turned toward lo.
      Vector3 n = FromBt(cp.m_normalWorldOnB);
      if (w0->getCollisionObject() != first) n = -n;
      out->push_back(
          {FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f), n, cp.getDistance(), lo, hi});
      gap = std::min(gap, cp.getDistance());
      return 0;
    }
  } near;
  near.first = &a;
  near.lo = const_cast<Collider*>(&lo);
  near.hi = const_cast<Collider*>(&hi);
  near.out = &points;
  near.m_closestDistanceThreshold = within;
  dynamics.contactPairTest(&a, &b, near);
  gap = near.gap;
  return gap <= within;
}

namespace {

struct Gathered {
  Collider* lo = nullptr;
  Collider* hi = nullptr;
  bool trigger = false;
  float gap = Mathf::Infinity;
  std::vector<ContactPoint> points;  // normals toward lo
  Vector3 impulse;                   // toward lo
};
using GatheredPairs = std::map<PairKey, Gathered>;

struct Pending {
  PairKey key;
  EventKind kind;
  Gathered* gathered = nullptr;
  PairRecord old;
};

// Stage 1: the manifold points of the step, per collider pair in id order.
void GatherManifolds(WorldImpl& w, GatheredPairs& found) {
  const int manifolds = w.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const Actor* a0 = ActorOf(o0);
    const Actor* a1 = ActorOf(o1);
    if (!a0 || !a1 || !w.MayInteract(*a0, *a1)) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      float gap = pt.getDistance();
      if (gap > kStayGap) continue;
      Collider* c0 = w.Resolve(o0, pt.m_index0);
      Collider* c1 = w.Resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || !w.CollidersMayInteract(*c0, *c1)) continue;
      int id0 = c0->GetInstanceID(), id1 = c1->GetInstanceID();
      bool swap = id0 > id1;
      PairKey key{std::min(id0, id1), std::max(id0, id1)};
      Gathered& g = found[key];
      if (!g.lo) {
        g.lo = swap ? c1 : c0;
        g.hi = swap ? c0 : c1;
        g.trigger = c0->IsTrigger() || c1->IsTrigger();
      }
      // Bullet's normal points from body 1 toward body 0.
      Vector3 n = FromBt(pt.m_normalWorldOnB);
      if (swap) n = -n;
      Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      g.points.push_back({point, n, gap, g.lo, g.hi});
      g.impulse += n * pt.getAppliedImpulse();
      g.gap = std::min(g.gap, gap);
    }
  }
}

// Stage 2: a pair that touched but has no manifold points now may still be touching: Bullet drops
// the manifold of a compound part whose exact box stops overlapping, as at rest with no gap at all.
// An exact proximity test decides before the pair is let go.
void KeepRestingPairs(WorldImpl& w, GatheredPairs& found) {
  for (auto& [key, rec] : w.contacts) {
    auto f = found.find(key);
    if (f != found.end() && f->second.gap <= kStayGap) continue;
    Collider* lo = rec.lo.Get();
    Collider* hi = rec.hi.Get();
    if (!lo || !hi || !w.CollidersMayInteract(*lo, *hi)) continue;
    Gathered g;
    g.lo = lo;
    g.hi = hi;
    g.trigger = lo->IsTrigger() || hi->IsTrigger();
    if (g.trigger != rec.trigger || !w.Proximity(*lo, *hi, kStayGap, g.points, g.gap)) continue;
    found[key] = std::move(g);
  }
}

// Stage 3: this step's pairs against the last step's, as enter, stay and exit events; the world's
// pair records become this step's.
std::vector<Pending> DiffPairs(WorldImpl& w, GatheredPairs& found) {
  std::vector<Pending> events;
  std::map<PairKey, PairRecord> next;
  for (auto& [key, g] : found) {
    auto old = w.contacts.find(key);
    bool known = old != w.contacts.end() && old->second.trigger == g.trigger;
    if (g.gap > (known ? kStayGap : kEnterGap)) continue;
    PairRecord rec = known ? old->second : PairRecord{};
    if (!known) {
      rec.lo = g.lo;
      rec.hi = g.hi;
      rec.trigger = g.trigger;
    }
    rec.relativeVelocityLo = VelocityOf(*g.hi) - VelocityOf(*g.lo);
    next[key] = rec;
    events.push_back({key, known ? kStay : kEnter, &g, {}});
  }
  for (auto& [key, rec] : w.contacts) {
    auto n = next.find(key);
    if (n == next.end() || n->second.trigger != rec.trigger) events.push_back({key, kExit, nullptr, rec});
  }
  // Exits of a pair go before its new enter (a trigger flag that flipped), and pairs go in id order.
  std::stable_sort(events.begin(), events.end(), [](const Pending& a, const Pending& b) {
    if (!(a.key == b.key)) return a.key < b.key;
    return a.kind == kExit && b.kind != kExit;
  });
  w.contacts = std::move(next);
  return events;
}

// Stage 4a: an exit goes to each side that heard the enter; the first side's callback may destroy
// the second.
void DeliverExit(WorldImpl& w, Pending& e) {
  Collider* lo = e.old.lo.Get();
  Collider* hi = e.old.hi.Get();
  if (!lo || !hi) return;
  Ref<Collider> hiRef = e.old.hi;
  if (e.old.announcedLo) {
    if (e.old.trigger)
      w.DeliverTrigger(*lo, *hi, kExit);
    else
      w.DeliverCollision(*lo, *hi, nullptr, {}, e.old.relativeVelocityLo, kExit, false);
  }
  lo = e.old.lo.Get();
  hi = hiRef.Get();
  if (e.old.announcedHi && lo && hi) {
    if (e.old.trigger)
      w.DeliverTrigger(*hi, *lo, kExit);
    else
      w.DeliverCollision(*hi, *lo, nullptr, {}, e.old.relativeVelocityLo, kExit, true);
  }
}

// Stage 4b: an enter or stay goes to each side in turn; a callback may have ended the pair (and
// reported its exit) meanwhile.
void DeliverTouch(WorldImpl& w, Pending& e) {
  for (int side = 0; side < 2; ++side) {
    auto it = w.contacts.find(e.key);
    if (it == w.contacts.end()) break;
    PairRecord& rec = it->second;
    Collider* lo = rec.lo.Get();
    Collider* hi = rec.hi.Get();
    if (!lo || !hi) break;
    if (e.kind == kStay && !Awake(*lo) && !Awake(*hi)) break;  // resting pairs stay quiet
    bool isLo = side == 0;
    bool& announced = isLo ? rec.announcedLo : rec.announcedHi;
    if (e.kind == kStay && !announced) continue;
    announced = true;
    Collider& self = isLo ? *lo : *hi;
    Collider& other = isLo ? *hi : *lo;
    if (rec.trigger) {
      w.DeliverTrigger(self, other, e.kind);
      continue;
    }
    w.DeliverCollision(self, other, &e.gathered->points, e.gathered->impulse, rec.relativeVelocityLo, e.kind, !isLo);
  }
}

}  // namespace

void WorldImpl::CollectContacts() {
  GatheredPairs found;
  GatherManifolds(*this, found);
  KeepRestingPairs(*this, found);
  std::vector<Pending> events = DiffPairs(*this, found);
  for (Pending& e : events) {
    if (e.kind == kExit)
      DeliverExit(*this, e);
    else
      DeliverTouch(*this, e);
  }
}

namespace {

PairKey KeyOf(const Collider& a, const Collider& b) {
  int x = a.GetInstanceID(), y = b.GetInstanceID();
  return {std::min(x, y), std::max(x, y)};
}

// Calls `call` on each listener of `self` that should hear this event.
template <class F>
void Deliver(WorldImpl& w, Collider& self, Collider& other, int kind, const char* hook, F&& call) {
  PairKey key = KeyOf(self, other);
  std::shared_ptr<const std::vector<Ref<Component>>> own;
  const std::vector<Ref<Component>>* listeners = nullptr;
  std::size_t count = 0;
  if (kind == kExit) {
    for (auto it = w.activeEnters.rbegin(); it != w.activeEnters.rend(); ++it)
      if (it->key == key && it->self == &self && !it->ended) {
        listeners = it->listeners;
        count = it->index + 1;
        it->ended = true;
        break;
      }
  }
  if (!listeners) {
    // Held here: a callback may change the components and so replace the collider's cached list.
    own = w.ListenersOf(self);
    listeners = own.get();
    count = own->size();
  }
  if (count == 0) return;
  Ref<Collider> selfRef(&self), otherRef(&other);
  bool tracked = kind == kEnter;
  if (tracked) w.activeEnters.push_back({key, &self, listeners, 0, false});
  std::size_t depth = w.activeEnters.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!selfRef || !otherRef) break;
    if (tracked) {
      if (w.activeEnters[depth - 1].ended) break;
      w.activeEnters[depth - 1].index = i;
    }
    // Disabled components hear contacts too, so one can switch itself on in answer; components of
    // an object that is going away do not.
    Component* c = (*listeners)[i].Get();
    if (!c || !c->gameObject()->ActiveInHierarchy()) continue;
    CallHook(c, hook, [&] { call(c); });
  }
  if (tracked) w.activeEnters.pop_back();
}

}  // namespace

std::shared_ptr<const std::vector<Ref<Component>>> WorldImpl::ListenersOf(Collider& self) {
  Rigidbody* body = self.attachedRigidbody();
  GameObject* own = self.gameObject();
  GameObject* bodyObject = body && body->gameObject() != own ? body->gameObject() : nullptr;
  // A collider that has left the world (its exits are going out) has no cache.
  ColliderState* st = PhysicsAccess::State(self);
  if (st && st->listeners.listeners && st->listeners.body.Raw() == body && (!body || st->listeners.body.Get()) &&
      Unchanged(own, st->listeners.ownCount, st->listeners.ownLast) &&
      Unchanged(bodyObject, st->listeners.bodyCount, st->listeners.bodyLast))
    return st->listeners.listeners;
  auto list = std::make_shared<const std::vector<Ref<Component>>>(Listeners(own, bodyObject));
  if (st)
    st->listeners = {list, Ref<Rigidbody>(body), CountOf(own), CountOf(bodyObject), LastOf(own), LastOf(bodyObject)};
  return list;
}

void WorldImpl::DeliverCollision(Collider& self, Collider& other, const std::vector<ContactPoint>* points,
                                 Vector3 impulse, Vector3 relativeVelocity, int kind, bool flip) {
  Collision collision;
  bool built = false;
  static constexpr const char* kNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
  Deliver(*this, self, other, kind, kNames[kind], [&](Component* c) {
    if (!built) {
      // Built for the first listener only: most colliders have none.
      built = true;
      PhysicsAccess::Fill(collision, &other, other.attachedRigidbody(), flip ? -impulse : impulse,
                          flip ? -relativeVelocity : relativeVelocity);
      if (points) {
        auto& out = PhysicsAccess::Contacts(collision);
        out = *points;
        if (flip)
          for (ContactPoint& p : out) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
          }
      }
    }
    if (kind == kEnter)
      c->OnCollisionEnter(collision);
    else if (kind == kStay)
      c->OnCollisionStay(collision);
    else
      c->OnCollisionExit(collision);
  });
}

void WorldImpl::DeliverTrigger(Collider& self, Collider& other, int kind) {
  static constexpr const char* kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
  Deliver(*this, self, other, kind, kNames[kind], [&](Component* c) {
    if (kind == kEnter)
      c->OnTriggerEnter(other);
    else if (kind == kStay)
      c->OnTriggerStay(other);
    else
      c->OnTriggerExit(other);
  });
}

}  // namespace Engine::detail
