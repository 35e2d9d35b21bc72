/*
 * Answers the mesh queries by handing them to Detour through the current world's NavigationSystem.
 * Each query clears its output, gives up without a mesh or on a point that is not finite, builds a
 * filter from the area mask, snaps its points to polygons and turns Detour's result into a
 * NavMeshHit or NavMeshPath. Area names and costs go through the same system but need no mesh.
 */
#include "engine/navigation/NavMesh.h"

#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/detail/Internal.h"

namespace Engine {

namespace {

constexpr const char* kBuiltInAreas[3] = {"Walkable", "Not Walkable", "Jump"};
// Caps both the polygons and the corners of one query.
constexpr int kMaxPath = 1024;

NavigationSystem* System() {
  World* w = World::Current();
  return w ? &w->GetSystem<NavigationSystem>() : nullptr;
}

// The system with a mesh, or null.
NavigationSystem* WithMesh() {
  NavigationSystem* s = System();
  return s && s->HasMesh() ? s : nullptr;
}

dtQueryFilter Filter(const NavigationSystem& s, int mask) {
  dtQueryFilter f;
  s.FillFilter(mask, &f);
  return f;
}

int AreaOfRef(const dtNavMesh& mesh, dtPolyRef ref) {
  unsigned char id = 0;
  if (dtStatusFailed(mesh.getPolyArea(ref, &id))) return -1;
  return detail::AreaOfId(id);
}

Vector3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// The stored ends keep their old values, so they mean something only while there are polygons.
void NavMeshPath::ClearCorners() {
  corners_.clear();
  polys_.clear();
  status_ = NavMeshPathStatus::PathInvalid;
}

float NavMeshPath::Length() const {
  float d = 0;
  for (std::size_t i = 1; i < corners_.size(); ++i) d += Vector3::Distance(corners_[i - 1], corners_[i]);
  return d;
}

// Built-in names are tried first and resolve even without a world. Project areas follow them, so
// the entry at index 0 of the settings is area 3; of two entries with one name the first wins.
int NavMesh::GetAreaFromName(std::string_view name) {
  for (int i = 0; i < 3; ++i)
    if (name == kBuiltInAreas[i]) return i;
  if (NavigationSystem* s = System()) {
    const auto& areas = s->Settings().areas;
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (areas[i].name == name) return static_cast<int>(i) + 3;
  }
  return -1;
}

std::string NavMesh::GetAreaName(int area) {
  if (area >= 0 && area < 3) return kBuiltInAreas[area];
  if (NavigationSystem* s = System()) {
    const auto& areas = s->Settings().areas;
    if (area >= 3 && area - 3 < static_cast<int>(areas.size())) return areas[static_cast<std::size_t>(area - 3)].name;
  }
  return {};
}

void NavMesh::SetAreaCost(int area, float cost) {
  if (NavigationSystem* s = System()) s->SetAreaCost(area, cost);
}

float NavMesh::GetAreaCost(int area) {
  NavigationSystem* s = System();
  return s ? s->GetAreaCost(area) : 1.0f;
}

bool NavMesh::SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = {};
  NavigationSystem* s = WithMesh();
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!s || !point.IsFinite() || !(maxDistance >= 0)) return false;
  detail::NavData& d = *s->Data();
  dtQueryFilter f = Filter(*s, areaMask);
  // The cap keeps the search box finite when the caller passes an infinite distance.
  const float reach = std::min(maxDistance, 1e4f);
  const float ext[3] = {reach, reach, reach};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a zero polygon when the box holds nothing, so both are tested.
  if (dtStatusFailed(d.query->findNearestPoly(detail::V(point), ext, &f, &ref, nearest)) || !ref) return false;
  Vector3 p = FromDt(nearest);
  float dist = Vector3::Distance(p, point);
  // The box reaches farther at its corners than along its axes: with maxDistance 2, a point 1.5
  // away on each axis is inside it but about 2.6 away.
  if (dist > maxDistance) return false;
  hit.position = p;
  hit.normal = Vector3::Up();
  hit.distance = dist;
  hit.mask = 1 << AreaOfRef(*d.mesh, ref);
  hit.hit = true;
  return true;
}

// The start and end polygons of a query near its points, within an agent's reach.
static bool Ends(const detail::NavData& d, const dtQueryFilter& f, Vector3 from, Vector3 to, dtPolyRef& a, float* pa,
                 dtPolyRef& b, float* pb) {
  const auto& st = d.settings;
  // Half extents of the search box, with a floor for small agents: radius 0.3 gives 1, radius 0.8
  // gives 1.6.
  const float h = std::max(2 * st.agentRadius, 1.0f);
  const float ext[3] = {h, std::max(st.agentHeight, 2.0f), h};
  a = b = 0;
  d.query->findNearestPoly(detail::V(from), ext, &f, &a, pa);
  d.query->findNearestPoly(detail::V(to), ext, &f, &b, pb);
  // Only the start decides the result. A target without a polygon leaves b at 0 and pb unusable,
  // which the caller must check.
  return a != 0;
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavigationSystem* s = WithMesh();
  if (!s || !from.IsFinite() || !to.IsFinite()) return false;
  detail::NavData& d = *s->Data();
  dtQueryFilter f = Filter(*s, areaMask);
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  if (!Ends(d, f, from, to, a, pa, b, pb)) return false;
  std::vector<dtPolyRef> polys(kMaxPath);
  int n = 0;
  bool complete = b != 0;
  if (b) {
    dtStatus st = d.query->findPath(a, b, pa, pb, &f, polys.data(), &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    // Detour flags a search that could not reach b as partial, but a path cut off at kMaxPath
    // polygons carries another flag, so the last polygon is compared as well.
    complete = !(st & DT_PARTIAL_RESULT) && polys[static_cast<std::size_t>(n - 1)] == b;
  } else {
    // The target is off the mesh: the path goes to the mesh point nearest it that can be reached.
    polys[0] = a;
    n = 1;
  }
  float end[3];
  if (complete) {
    dtVcopy(end, pb);
  } else {
    // The straight path needs an end that lies on the last polygon found. It is the point there
    // closest to the snapped target, or to the raw one when the target has no polygon.
    d.query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], b ? pb : detail::V(to), end, nullptr);
  }
  std::vector<float> corners(kMaxPath * 3);
  int count = 0;
  d.query->findStraightPath(pa, end, polys.data(), n, corners.data(), nullptr, nullptr, &count, kMaxPath);
  for (int i = 0; i < count; ++i) path.corners_.push_back(FromDt(&corners[static_cast<std::size_t>(i) * 3]));
  path.polys_.assign(polys.begin(), polys.begin() + n);
  path.start_ = FromDt(pa);
  path.end_ = FromDt(end);
  path.status_ = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return true;
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask) {
  hit = {};
  NavigationSystem* s = WithMesh();
  if (!s || !from.IsFinite() || !to.IsFinite()) return false;
  detail::NavData& d = *s->Data();
  dtQueryFilter f = Filter(*s, areaMask);
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  // The query has one end to snap, so the start is passed twice and the second result goes unused.
  if (!Ends(d, f, from, from, a, pa, b, pb)) {
    // Not on the mesh: the ray stops where it starts.
    hit.position = from;
    hit.hit = true;
    return true;
  }
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPath];
  int n = 0;
  // Detour casts the ray on the ground plane, so the target takes the start's height and the real
  // height is looked up at the end.
  float target[3] = {to.x, pa[1], to.z};
  if (dtStatusFailed(d.query->raycast(a, pa, target, &f, &t, normal, visited, &n, kMaxPath))) return false;
  Vector3 start = FromDt(pa);
  Vector3 delta = FromDt(target) - start;
  // Detour sets t to a huge value when the ray reaches its target. A wall gives the fraction
  // travelled: from x 0 to x 10 with t 0.4, the ray stops at x 4.
  const bool blocked = t <= 1;
  Vector3 p = start + delta * (blocked ? t : 1.0f);
  // Heights follow the surface under the end point.
  if (n > 0) {
    float h = 0;
    if (dtStatusSucceed(d.query->getPolyHeight(visited[n - 1], detail::V(p), &h))) p.y = h;
  }
  // The hit is filled for a free ray too: it then holds the end point and its area, with hit.hit
  // false.
  hit.position = p;
  hit.normal = FromDt(normal);
  hit.distance = Vector3::Distance(start, p);
  hit.mask = n > 0 ? 1 << AreaOfRef(*d.mesh, visited[n - 1]) : 0;
  hit.hit = blocked;
  return blocked;
}

bool NavMesh::FindClosestEdge(Vector3 point, NavMeshHit& hit, int areaMask) {
  hit = {};
  NavigationSystem* s = WithMesh();
  if (!s || !point.IsFinite()) return false;
  detail::NavData& d = *s->Data();
  dtQueryFilter f = Filter(*s, areaMask);
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  if (!Ends(d, f, point, point, a, pa, b, pb)) return false;
  float dist = 0, pos[3], normal[3];
  // Looks up to 100 units around the snapped point. An edge next to a polygon the filter refuses
  // counts as a wall, so the mask changes which edge is found.
  if (dtStatusFailed(d.query->findDistanceToWall(a, pa, 100, &f, &dist, pos, normal))) return false;
  hit.position = FromDt(pos);
  hit.normal = FromDt(normal);
  // Measured from the snapped point, not from the caller's.
  hit.distance = dist;
  hit.mask = 1 << AreaOfRef(*d.mesh, a);
  hit.hit = true;
  return true;
}

}  // namespace Engine
