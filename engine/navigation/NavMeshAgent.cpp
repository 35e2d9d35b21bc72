/*
 * Joins the crowd functions of NavigationSystem to the NavMeshAgent component through index_, the
 * agent's slot in the Detour crowd. StepCrowd attaches agents that have no slot, takes over moves
 * made from outside, pushes the settings, updates the crowd and copies position and facing back to
 * the transforms. Paths do not wait in the crowd's queue: SetDestination plans at once through
 * NavMesh, and Follow writes the corridor and target straight into the crowd agent. The crowd
 * works at mesh level, with the transform baseOffset above it, and placed_ must follow each
 * position written here or the next step takes it for an outside move.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/detail/Internal.h"

namespace Engine {

namespace {

// Sizes the stack buffers below; a straight path with more corners is cut at this count.
constexpr int kMaxCorners = 256;
constexpr float kArrivalSlack = 0.05f;  // m: reached within this of the stopping distance

Vector3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }

float Distance2D(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// ---- the crowd side ------------------------------------------------------------------------------

void NavigationSystem::UpdateAgentParams(NavMeshAgent* a) {
  // Needs a crowd and a valid index_. The whole set is rebuilt on each call, so a field not
  // assigned here goes to the crowd as zero.
  dtCrowdAgentParams p{};
  p.radius = std::max(a->radius, 0.01f);
  p.height = std::max(a->height, 0.01f);
  p.maxAcceleration = std::max(a->acceleration, 0.0f);
  p.maxSpeed = a->CurrentMaxSpeed();
  // Both ranges scale with the radius: 0.5 gives 6 for neighbours and 15 for path shortcuts.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a->obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance) {
    p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // The crowd's avoidance presets count from 0 while the enum keeps 0 for none, so low quality
    // becomes 0 and high quality 3.
    p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a->obstacleAvoidanceType) - 1);
  }
  p.separationWeight = 2;
  // A crowd agent refers to its filter by slot number, so the area mask is first turned into a
  // slot.
  p.queryFilterType = static_cast<unsigned char>(FilterSlot(a->areaMask));
  data_->crowd->updateAgentParameters(a->index_, &p);
}

// Does nothing for an agent that is already attached or not enabled. Failure leaves index_ at -1,
// and StepCrowd tries again at its next step.
void NavigationSystem::AttachAgent(NavMeshAgent* a) {
  if (!data_ || !data_->crowd || a->index_ >= 0 || !a->IsActiveAndEnabled()) return;
  const Vector3 at = a->transform()->Position() - Vector3::Up() * a->baseOffset;
  if (!at.IsFinite()) return;
  dtQueryFilter f;
  FillFilter(a->areaMask, &f);
  const float reach = std::max(2 * a->radius, 1.0f);
  const float ext[3] = {reach, std::max(a->height, 2.0f), reach};
  dtPolyRef ref = 0;
  float nearest[3];
  data_->query->findNearestPoly(detail::V(at), ext, &f, &ref, nearest);
  if (!ref) return;
  dtCrowdAgentParams p{};
  p.radius = std::max(a->radius, 0.01f);
  p.height = std::max(a->height, 0.01f);
  int index = data_->crowd->addAgent(nearest, &p);
  if (index < 0) {
    GrowCrowd();
    // Growing can leave no crowd at all, so the pointer is tested again before the second try.
    if (!data_->crowd) return;
    index = data_->crowd->addAgent(nearest, &p);
  }
  if (index < 0) {
    Log::Error("navmesh: {0}: the crowd is full; the agent stays off the mesh", a->Name());
    return;
  }
  a->index_ = index;
  // Takes the transform's own place, not the snapped one, so the difference between them does not
  // count as an outside move.
  a->placed_ = a->transform()->Position();
  UpdateAgentParams(a);
  // A path that was unfinished when the agent left the crowd is planned again from the new place.
  // This needs index_, so it comes last.
  if (a->hasPath_ && !a->arrived_) a->SetDestination(a->destination_);
}

// The path flags and the destination stay, which lets AttachAgent resume the journey. The index is
// cleared even without a crowd, so it can't point into a later one.
void NavigationSystem::DetachAgent(NavMeshAgent* a) {
  if (a->index_ >= 0 && data_ && data_->crowd) data_->crowd->removeAgent(a->index_);
  a->index_ = -1;
}

// Tries to slide the existing corridor to the new place, which keeps the path, and otherwise snaps
// to the nearest polygon and starts afresh. The agent must have a slot; on false it has lost it.
bool NavigationSystem::PlaceAgent(NavMeshAgent* a, Vector3 at, bool keepPath) {
  dtCrowdAgent* ag = data_->crowd->getEditableAgent(a->index_);
  const dtQueryFilter* f = data_->crowd->getFilter(ag->params.queryFilterType);
  if (keepPath && ag->corridor.getPathCount() > 0 && Distance2D(FromDt(ag->npos), at) < 2) {
    ag->corridor.movePosition(detail::V(at), data_->query.get(), f);
    const Vector3 got = FromDt(ag->corridor.getPos());
    // The slide stops at mesh edges, so it counts only if it ended within 0.05 of the wanted place
    // on the ground plane and on the same level. A rejected slide has already changed the
    // corridor, which the reset below replaces.
    if (Distance2D(got, at) < 0.05f && std::abs(got.y - at.y) < a->height) {
      dtVcopy(ag->npos, ag->corridor.getPos());
      return true;
    }
  }
  const float reach = std::max(2 * a->radius, 1.0f);
  const float ext[3] = {reach, std::max(a->height, 2.0f), reach};
  dtPolyRef ref = 0;
  float nearest[3];
  data_->query->findNearestPoly(detail::V(at), ext, f, &ref, nearest);
  if (!ref) {
    DetachAgent(a);
    return false;
  }
  // The corridor shrinks to one polygon, and the wall boundary, corners and optimisation timer go
  // with it because they describe the old surroundings.
  ag->corridor.reset(ref, nearest);
  dtVcopy(ag->npos, nearest);
  ag->boundary.reset();
  ag->ncorners = 0;
  ag->topologyOptTime = 0;
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  // The shortened corridor no longer leads to the target, so a path worth keeping is planned
  // again; Warp passes false and ends up with no target.
  if (keepPath && a->hasPath_ && !a->arrived_) {
    a->SetDestination(a->destination_);
  } else {
    data_->crowd->resetMoveTarget(a->index_);
  }
  return true;
}

void NavigationSystem::StepCrowd(float dt) {
  if (!data_ || !data_->crowd) return;
  // Destroyed agents go first, because both loops below use the references without a test.
  std::erase_if(agents_, [](const Ref<NavMeshAgent>& a) { return !a; });
  for (auto& ref : agents_) {
    NavMeshAgent* a = ref.Get();
    if (a->index_ < 0) AttachAgent(a);
    if (a->index_ < 0) continue;
    const Vector3 now = a->transform()->Position();
    // Moved by something else (a carrying parent, physics, root motion): take that place.
    if (!a->updatePosition || Vector3::Distance(now, a->placed_) > 1e-3f) {
      // With updatePosition off the transform leads, so this runs every step. A failed placement
      // has detached the agent, and the next step tries to attach it.
      if (!PlaceAgent(a, now - Vector3::Up() * a->baseOffset, true)) continue;
      a->placed_ = now;
    }
    UpdateAgentParams(a);
  }
  // With no time passing, outside moves and settings have still been taken over, but nobody is
  // moved.
  if (dt <= 0) return;
  data_->crowd->update(dt, nullptr);
  for (auto& ref : agents_) {
    NavMeshAgent* a = ref.Get();
    if (a->index_ < 0) continue;
    dtCrowdAgent* ag = data_->crowd->getEditableAgent(a->index_);
    // The path is never shorter than the straight line, so only agents near the end measure it.
    if (a->hasPath_ && !a->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        dtVdist(ag->npos, ag->targetPos) <= a->stoppingDistance + kArrivalSlack &&
        a->remainingDistance() <= a->stoppingDistance + kArrivalSlack) {
      // Arrival ends the steering but leaves hasPath_ set, so the path can still be queried. With
      // stoppingDistance 1, an agent 1 m away in a straight line but 6 m along the path has not
      // arrived.
      a->arrived_ = true;
      data_->crowd->resetMoveTarget(a->index_);
      // Without this the crowd would slow the agent only by its acceleration, and it would glide
      // past the stopping point.
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
    }
    Transform* t = a->transform();
    if (a->updatePosition) {
      t->SetPosition(FromDt(ag->npos) + Vector3::Up() * a->baseOffset);
      // Read back rather than computed, so rounding inside the transform is not mistaken for an
      // outside move.
      a->placed_ = t->Position();
    }
    Vector3 v = FromDt(ag->vel);
    // Dropping the vertical part keeps the agent upright on slopes. Below a speed of 0.01 it keeps
    // its facing, since the direction of so small a velocity is noise.
    v.y = 0;
    if (a->updateRotation && v.SqrMagnitude() > 1e-4f)
      t->SetRotation(Quaternion::RotateTowards(t->Rotation(), Quaternion::LookRotation(v), a->angularSpeed * dt));
  }
}

// ---- the component ---------------------------------------------------------------------------------

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable() {
  system_ = &World::Require().GetSystem<NavigationSystem>();
  system_->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
  // Looked up afresh instead of through system_, because the world or the system may already be
  // gone when the component is disabled.
  if (World* w = World::Current())
    if (auto* s = w->FindSystem<NavigationSystem>()) s->RemoveAgent(this);
}

float NavMeshAgent::CurrentMaxSpeed() const {
  if (stopped_ || !(speed > 0)) return 0;
  if (!autoBraking || !hasPath_ || !isOnNavMesh()) return speed;
  // Slow down so that the agent can stop at the stopping distance with its acceleration; agents
  // farther off in a straight line than that need not measure their path.
  const float brake = speed * speed / (2 * std::max(acceleration, 0.1f)) + stoppingDistance + 0.5f;
  // With speed 3.5, acceleration 8 and no stopping distance, brake is 12.25 / 16 + 0.5, about 1.27
  // m; beyond that the full speed holds.
  const dtCrowdAgent* ag = system_->Data()->crowd->getAgent(index_);
  if (dtVdist(ag->npos, ag->corridor.getTarget()) > brake) return speed;
  float left = std::max(0.0f, remainingDistance() - stoppingDistance);
  // The speed from which the remaining distance is just enough to stop: 0.25 m left at
  // acceleration 8 gives 2, plus 0.2. The extra 0.2 keeps the limit above zero, so the agent
  // doesn't stall just short of the end.
  return std::clamp(std::sqrt(2 * std::max(acceleration, 0.1f) * left) + 0.2f, 0.0f, speed);
}

// The gate for the methods below that read the crowd agent: it proves that the slot, the mesh and
// the crowd exist before they are used.
bool NavMeshAgent::isOnNavMesh() const {
  if (index_ < 0 || !system_ || !system_->HasMesh() || !system_->Data()->crowd) return false;
  return system_->Data()->crowd->getAgent(index_)->state != DT_CROWDAGENT_STATE_INVALID;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
  stopped_ = stopped;
  // Pushed at once rather than at the next step. The maximum speed becomes 0 while the path stays,
  // so clearing the flag resumes it.
  if (index_ >= 0 && system_) system_->UpdateAgentParams(this);
}

int NavMeshAgent::StraightCorners(float* corners, int maxCorners) const {
  // Callers must have checked isOnNavMesh. The count stays 0 when Detour finds no straight path.
  const detail::NavData& d = *system_->Data();
  const dtCrowdAgent* ag = d.crowd->getAgent(index_);
  int n = 0;
  d.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
                            corners, nullptr, nullptr, &n, maxCorners);
  return n;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || !isOnNavMesh()) return 0;
  float corners[kMaxCorners * 3];
  const int n = StraightCorners(corners, kMaxCorners);
  float sum = 0;
  // The first corner is the agent's own position, so corners at (0,0,0), (3,0,0) and (3,0,4) give
  // 3 + 4 = 7.
  for (int i = 1; i < n; ++i) sum += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
  return sum;
}

Vector3 NavMeshAgent::steeringTarget() const {
  if (!isOnNavMesh()) return transform()->Position();
  const dtCrowdAgent* ag = system_->Data()->crowd->getAgent(index_);
  if (!hasPath_ || arrived_ || ag->ncorners == 0) return hasPath_ ? FromDt(ag->corridor.getTarget()) : FromDt(ag->npos);
  return FromDt(&ag->cornerVerts[0]);
}

Vector3 NavMeshAgent::desiredVelocity() const {
  if (!isOnNavMesh()) return {};
  return FromDt(system_->Data()->crowd->getAgent(index_)->dvel);
}

Vector3 NavMeshAgent::velocity() const {
  if (!isOnNavMesh()) return {};
  return FromDt(system_->Data()->crowd->getAgent(index_)->vel);
}

Vector3 NavMeshAgent::nextPosition() const {
  if (!isOnNavMesh()) return transform()->Position() - Vector3::Up() * baseOffset;
  return FromDt(system_->Data()->crowd->getAgent(index_)->npos);
}

NavMeshPath NavMeshAgent::path() const {
  NavMeshPath p;
  if (!hasPath_ || !isOnNavMesh()) return p;
  const dtCrowdAgent* ag = system_->Data()->crowd->getAgent(index_);
  float corners[kMaxCorners * 3];
  const int n = StraightCorners(corners, kMaxCorners);
  for (int i = 0; i < n; ++i) p.corners_.push_back(FromDt(&corners[i * 3]));
  // Taken from the live corridor, so the result is the part still ahead and not the path as first
  // planned.
  p.polys_.assign(ag->corridor.getPath(), ag->corridor.getPath() + ag->corridor.getPathCount());
  p.start_ = FromDt(ag->npos);
  p.end_ = FromDt(ag->corridor.getTarget());
  p.status_ = pathStatus_;
  return p;
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& out) const {
  out.ClearCorners();
  if (!isOnNavMesh()) return false;
  return NavMesh::CalculatePath(nextPosition(), target, areaMask, out);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  NavMeshPath p;
  // A failed plan returns before anything is changed, so the agent goes on along its earlier path.
  if (!CalculatePath(target, p)) return false;
  if (!Follow(p)) return false;
  // A partial path keeps the wanted target instead of the point it reaches, so a later replan aims
  // for the real goal again.
  destination_ = p.status_ == NavMeshPathStatus::PathComplete ? p.end_ : target;
  return true;
}

bool NavMeshAgent::SetPath(const NavMeshPath& p) {
  if (p.polys_.empty() || !isOnNavMesh()) return false;
  const detail::NavData& d = *system_->Data();
  dtQueryFilter f;
  system_->FillFilter(areaMask, &f);
  // The path may have been made on an earlier mesh or with another mask, so each polygon must
  // still exist and pass this agent's filter.
  for (dtPolyRef ref : p.polys_)
    if (!d.query->isValidPolyRef(ref, &f)) return false;
  if (!Follow(p)) return false;
  destination_ = p.end_;
  return true;
}

bool NavMeshAgent::Follow(const NavMeshPath& p) {
  if (p.polys_.empty() || !isOnNavMesh()) return false;
  detail::NavData& d = *system_->Data();
  dtCrowdAgent* ag = d.crowd->getEditableAgent(index_);
  // A corridor has to begin on the polygon the agent stands on, or the crowd can't steer along it.
  if (p.polys_.front() != ag->corridor.getFirstPoly()) {
    // A path planned from elsewhere: plan again from here to its end.
    NavMeshPath here;
    if (!NavMesh::CalculatePath(nextPosition(), p.end_, areaMask, here) || here.polys_.empty()) return false;
    // The planner may snap to a neighbouring polygon on a shared edge. Moving the corridor there
    // makes the first polygons match, so the call below does not recurse again.
    if (here.polys_.front() != ag->corridor.getFirstPoly()) ag->corridor.reset(here.polys_.front(), ag->npos);
    return Follow(here);
  }
  ag->corridor.setCorridor(detail::V(p.end_), p.polys_.data(), static_cast<int>(p.polys_.size()));
  ag->boundary.reset();
  // These fields put the crowd agent in the state it would have after a finished path request, so
  // the crowd neither queues nor replans one.
  ag->targetRef = p.polys_.back();
  dtVcopy(ag->targetPos, detail::V(p.end_));
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0;
  ag->targetPathqRef = DT_PATHQ_INVALID;
  hasPath_ = true;
  arrived_ = false;
  pathStatus_ = p.status_;
  // Must follow the flags above, because the speed limit depends on hasPath_.
  system_->UpdateAgentParams(this);
  return true;
}

void NavMeshAgent::ResetPath() {
  // Cleared before the mesh check, so an agent off the mesh also forgets its path and AttachAgent
  // won't resume it.
  hasPath_ = false;
  arrived_ = false;
  pathStatus_ = NavMeshPathStatus::PathInvalid;
  if (!isOnNavMesh()) return;
  detail::NavData& d = *system_->Data();
  d.crowd->resetMoveTarget(index_);
  dtCrowdAgent* ag = d.crowd->getEditableAgent(index_);
  ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
}

bool NavMeshAgent::Warp(Vector3 position) {
  if (!position.IsFinite() || !system_) return false;
  hasPath_ = false;
  arrived_ = false;
  // Moved before attaching, because AttachAgent searches around the transform's position.
  transform()->SetPosition(position + Vector3::Up() * baseOffset);
  if (index_ < 0) {
    system_->AttachAgent(this);
  } else if (!system_->PlaceAgent(this, position, false)) {
    return false;
  }
  if (index_ < 0) return false;
  // Replaces the requested place with the mesh point found. With updatePosition off the transform
  // stays where it was asked to go.
  if (updatePosition) transform()->SetPosition(nextPosition() + Vector3::Up() * baseOffset);
  placed_ = transform()->Position();
  return true;
}

void NavMeshAgent::Move(Vector3 offset) {
  if (!isOnNavMesh() || !offset.IsFinite()) return;
  detail::NavData& d = *system_->Data();
  dtCrowdAgent* ag = d.crowd->getEditableAgent(index_);
  Vector3 to = FromDt(ag->npos) + offset;
  // The corridor moves along with the agent, so a current path stays usable. The result can fall
  // short of the offset at an edge, which is why the position is read from the corridor.
  ag->corridor.movePosition(detail::V(to), d.query.get(), d.crowd->getFilter(ag->params.queryFilterType));
  dtVcopy(ag->npos, ag->corridor.getPos());
  if (updatePosition) {
    transform()->SetPosition(FromDt(ag->npos) + Vector3::Up() * baseOffset);
    placed_ = transform()->Position();
  }
}

bool NavMeshAgent::SamplePathPosition(int mask, float maxDistance, NavMeshHit& hit) const {
  hit = {};
  if (!isOnNavMesh()) return false;
  const detail::NavData& d = *system_->Data();
  const dtCrowdAgent* ag = d.crowd->getAgent(index_);
  const dtPolyRef* path = ag->corridor.getPath();
  int count = ag->corridor.getPathCount();
  const float* end = hasPath_ ? ag->corridor.getTarget() : ag->npos;
  // Without a path only the polygon underfoot is examined, with the agent's position as both start
  // and end.
  if (!hasPath_) count = std::min(count, 1);
  float pts[kMaxCorners * 3];
  dtPolyRef refs[kMaxCorners];
  unsigned char flags[kMaxCorners];
  int n = 0;
  // The option adds a point wherever the area changes, so each stretch between two points lies in
  // a single area.
  d.query->findStraightPath(ag->npos, end, path, count, pts, flags, refs, &n, kMaxCorners,
                            DT_STRAIGHTPATH_AREA_CROSSINGS);
  auto areaBit = [&](dtPolyRef ref) {
    unsigned char id = 0;
    // Detour gives the end point of a straight path no polygon; it yields 0 here and can't count
    // as leaving the mask.
    if (!ref || dtStatusFailed(d.mesh->getPolyArea(ref, &id))) return 0;
    return 1 << detail::AreaOfId(id);
  };
  float travelled = 0;
  for (int i = 0; i < n; ++i) {
    const Vector3 p = FromDt(&pts[i * 3]);
    // Each point starts the stretch on the polygon it names.
    const int bit = areaBit(refs[i]);
    if (i > 0) {
      const Vector3 prev = FromDt(&pts[(i - 1) * 3]);
      const float step = Vector3::Distance(prev, p);
      if (travelled + step > maxDistance) {
        // The limit falls inside this stretch: with 3 m travelled, a step of 4 and maxDistance 5,
        // the point is halfway. Its area is that of the polygon where the stretch began.
        hit.position = Vector3::Lerp(prev, p, (maxDistance - travelled) / std::max(step, 1e-6f));
        hit.distance = maxDistance;
        hit.mask = areaBit(refs[i - 1]);
        hit.normal = Vector3::Up();
        hit.hit = false;
        return false;
      }
      travelled += step;
    }
    // The distance test comes first, so an area met at exactly maxDistance still counts. An agent
    // already standing on an excluded area gets a hit at distance 0.
    if (bit && !(bit & mask)) {
      hit.position = p;
      hit.distance = travelled;
      hit.mask = bit;
      hit.normal = Vector3::Up();
      hit.hit = true;
      return true;
    }
    // The path ended within the distance and the mask: the hit reports the end and the last
    // stretch's area, with hit.hit still false.
    if (!bit && i == n - 1) {
      hit.position = p;
      hit.distance = travelled;
      hit.mask = n > 1 ? areaBit(refs[n - 2]) : 0;
      hit.normal = Vector3::Up();
    }
  }
  return false;
}

bool NavMeshAgent::Raycast(Vector3 target, NavMeshHit& hit) const {
  hit = {};
  if (!isOnNavMesh()) return false;
  return NavMesh::Raycast(nextPosition(), target, hit, areaMask);
}

}  // namespace Engine
