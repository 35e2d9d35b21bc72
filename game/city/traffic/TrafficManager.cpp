/*
 * Loads the lane and sidewalk graphs, checks them, files their points by sector, and works out
 * where lanes run and which segment comes next. LoadGraphs takes each graph from a list or a map
 * text, and only points that pass CheckGraph reach AddPoints. The two graphs load independently,
 * so one may stay empty while the other is used. The routing and lane functions then follow the
 * points' weak links, which stay valid only while the manager's lists own the points.
 */
#include "game/city/traffic/TrafficManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <unordered_set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/TextResources.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/foundation/serialization/JsonTree.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

namespace Game::Traffic {

using Engine::Log;
using Engine::Vector3;
using GlobalComponent::SectorManager;

namespace {

// Links shorter than this have no direction.
constexpr float kZeroLength = 1e-5f;

// Mixes the two ends unequally, because the set holds a link and its twin, the same pair in
// reverse order.
struct LinkHash {
  std::size_t operator()(const std::pair<const RoadPoint*, const RoadPoint*>& l) const noexcept {
    const std::size_t a = std::hash<const RoadPoint*>{}(l.first);
    return a ^ (std::hash<const RoadPoint*>{}(l.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
  }
};

// An empty slot and an expired target both give null, so callers need one test. The returned
// pointer keeps the target alive while it is in use.
std::shared_ptr<RoadPoint> TargetOf(const std::shared_ptr<RoadLink>& link) {
  return link ? link->Link.lock() : nullptr;
}

}  // namespace

// Expects the manager's lists to be empty: AddPoints appends, so a second call would list the
// points again.
void TrafficManager::LoadGraphs() {
  const SectorManager* sectors = SectorManager::Find();
  if (!sectors) {
    Log::Error("TrafficManager: no SectorManager to index the road graphs by; they stay empty");
    return;
  }
  RoadPointList lanes;
  if (useRoadPointsList) {
    if (CheckGraph("roadPointsList", roadPointsList, *sectors)) lanes = roadPointsList;
  } else if (SerializedMapForVehicle) {
    ReadMap("SerializedMapForVehicle", *SerializedMapForVehicle, lanes, *sectors);
  } else {
    Log::Error("Missing SerializedMapForVehicle");
  }
  // These lists must take shared ownership here: the local list ends with this function, and links
  // alone do not keep points alive.
  AddPoints(lanes, sectorToRoadPoints, listRoadPoints, *sectors);

  RoadPointList sidewalks;
  if (usePedestrainPointsList) {
    if (CheckGraph("PedestrainPointsList", PedestrainPointsList, *sectors)) sidewalks = PedestrainPointsList;
  } else if (SerializedMapForPedestrian) {
    ReadMap("SerializedMapForPedestrian", *SerializedMapForPedestrian, sidewalks, *sectors);
  }
  AddPoints(sidewalks, sectorToSidewalkPoints, listPointsSidewalk, *sectors);
}

void TrafficManager::AddPoints(const RoadPointList& points, SectorPoints& sectorToPoint, RoadPointList& listPoints,
                               const SectorManager& sectors) {
  listPoints.reserve(listPoints.size() + points.size());
  for (const auto& point : points) {
    listPoints.push_back(point);
    sectorToPoint[SectorOf(sectors, point->Point)].push_back(point);
  }
}

int TrafficManager::SectorOf(const SectorManager& sectors, Vector3 position) {
  // Height plays no part. The start edges belong to the grid and the end edges do not; a NaN
  // coordinate fails its comparisons and gives -1.
  const Vector3 start = sectors.StartPoint(), end = sectors.EndPoint();
  // Checked here first, so a graph's point off the grid is refused in the graph's words only.
  if (!(position.x >= start.x && position.x < end.x && position.z >= start.z && position.z < end.z)) return -1;
  return sectors.GetSector(position);
}

std::optional<std::string> TrafficManager::BakedMapText(std::string_view mapName) {
  std::string error;
  auto text = Engine::TextResources::Load("data/traffic/" + std::string(mapName) + ".json", MaxMapBytes, &error);
  if (!text && !error.empty()) Log::Error("{0}: {1}", mapName, error);
  return text;
}

bool TrafficManager::ReadMap(std::string_view mapName, std::string_view text, RoadPointList& points,
                             const SectorManager& sectors) {
  // Cleared before parsing and filled only after the check, so each failing return leaves the list
  // empty.
  points.clear();
  GlobalComponent::GeneralObject read;
  try {
    read = GlobalComponent::SolvaneSerializier::JSONDeserialize(text);
  } catch (const GlobalComponent::JsonParseError& e) {
    Log::Error("{0}: not a JSON text ({1}); the graph stays empty", mapName, e.what());
    return false;
  }
  const auto* array = read.As<RoadPointList>();
  if (!array) {
    Log::Error("{0}: the text holds no point array (\"$type\" \"Game.Traffic.RoadPoint[]\"); the graph stays empty",
               mapName);
    return false;
  }
  if (!CheckGraph(mapName, *array, sectors)) return false;
  // Copies the pointers, not the points, so the links still lead to the points in this list.
  points = *array;
  return true;
}

bool TrafficManager::CheckGraph(std::string_view mapName, const RoadPointList& points, const SectorManager& sectors) {
  // Shared by the three loops below and captured by reference in the lambda, which uses it to name
  // the faulty point.
  std::size_t at = 0;
  auto fail = [&](std::string_view problem) {
    const RoadPoint* p = points[at].get();
    if (p) {
      Log::Error("{0}: point {1} at ({2}, {3}, {4}) {5}; the graph stays empty", mapName, at, p->Point.x, p->Point.y,
                 p->Point.z, problem);
    } else {
      Log::Error("{0}: point {1} {2}; the graph stays empty", mapName, at, problem);
    }
    return false;
  };
  std::unordered_set<const RoadPoint*> listed;
  listed.reserve(points.size());
  // The points themselves first, so that a link's fault is only reported between sound points.
  for (at = 0; at < points.size(); ++at) {
    const RoadPoint* p = points[at].get();
    if (!p) return fail("is an empty slot");
    if (!listed.insert(p).second) return fail("is listed twice");
    // FLT_MAX, the mark for no limit, is finite and passes; an infinite limit does not.
    if (!p->Point.IsFinite() || !std::isfinite(p->SpeedLimit)) return fail("holds a number that is not finite");
    if (p->LineCount < 1 || p->LineCount > MaxLineCount)
      return fail(Log::Format("has LineCount {0}, outside 1..{1}", p->LineCount, MaxLineCount));
    if (!(p->SpeedLimit > 0)) return fail(Log::Format("has speed limit {0}, not positive", p->SpeedLimit));
    if (SectorOf(sectors, p->Point) < 0) return fail("lies outside the sector grid");
    if (p->RoadLinks.empty()) return fail("has no links");
  }
  // Holds directed links as pairs. All of them must be collected before the twin test, since a
  // twin may belong to a point later in the list.
  std::unordered_set<std::pair<const RoadPoint*, const RoadPoint*>, LinkHash> links;
  for (at = 0; at < points.size(); ++at) {
    const RoadPoint& p = *points[at];
    for (const auto& link : p.RoadLinks) {
      const auto target = TargetOf(link);
      if (!target) return fail("has an empty link slot");
      if (!std::isfinite(link->SpacerLineWidth)) return fail("holds a number that is not finite");
      if (!listed.contains(target.get())) return fail("links to a point that the map does not list");
      // CalcTarget normalizes the difference of the two points, so each link needs a usable
      // direction.
      if (!(Vector3::Distance(p.Point, target->Point) > kZeroLength)) return fail("has a link of zero length");
      links.insert({&p, target.get()});
    }
  }
  for (at = 0; at < points.size(); ++at) {
    const RoadPoint& p = *points[at];
    // A link from A to B was stored as {A, B}; this looks for {B, A}.
    for (const auto& link : p.RoadLinks)
      if (!links.contains({TargetOf(link).get(), &p})) return fail("has a link without its twin");
  }
  return true;
}

// Each end's normal is taken looking from the other end, so on a straight road the two are
// opposite; that is why the offset is subtracted at the end and added at the start, putting both
// on the same side.
void TrafficManager::CalcTarget(const RoadPoint& from, const RoadPoint& to, int line, float lineSize, float lift,
                                Vector3& startLine, Vector3& endLine) const {
  const Vector3 dir = (to.Point - from.Point).Normalized();
  const Vector3 shiftTo = CrossRoadShift(to, dir);
  const Vector3 shiftFrom = CrossRoadShift(from, dir);
  float turnTo = 1, turnFrom = 1;
  const Vector3 nTo = LineNormal(to, from, turnTo);
  const Vector3 nFrom = LineNormal(from, to, turnFrom);
  const float s = CalculateSpacerLineWidth(from, to);
  const float c = static_cast<float>(line) - 0.5f;
  const Vector3 up = Vector3::Up() * lift;
  endLine = to.Point - shiftTo - (nTo * (turnTo * c * lineSize) + nTo * s) + up;
  startLine = from.Point + shiftFrom + (nFrom * (turnFrom * c * lineSize) + nFrom * s) + up;
}

void TrafficManager::CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line, Vector3& startLine,
                                     Vector3& endLine) const {
  CalcTarget(from, to, line, RoadLineSize, LinePointUpShift, startLine, endLine);
}

void TrafficManager::CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line, Vector3& startLine,
                                             Vector3& endLine) const {
  CalcTarget(from, to, line, SideWalkLineSize, 0, startLine, endLine);
}

void TrafficManager::GetNextRoute(std::shared_ptr<RoadPoint>& from, std::shared_ptr<RoadPoint>& to, int& line) {
  // Only a graph that failed its check has a point without links or an empty slot; the route
  // then stays as it is.
  if (!to || to->RoadLinks.empty()) return;
  const int count = static_cast<int>(to->RoadLinks.size());
  int index = Engine::Random::Shared().Range(0, count);
  auto target = TargetOf(to->RoadLinks[static_cast<std::size_t>(index)]);
  if (target == from) {
    // Steps to the next slot instead of drawing again. With 3 links and the way back in slot 2, (2
    // + 1) % 3 gives slot 0; with a single link the index stays 0 and the route turns back.
    index = (index + 1) % count;
    target = TargetOf(to->RoadLinks[static_cast<std::size_t>(index)]);
  }
  if (!target) return;
  // From here on `from` is the point just reached and `to` is the next one; the lane choice below
  // relies on that.
  from = std::exchange(to, std::move(target));
  // The lane is kept only where the road passes straight through a two-link point without gaining
  // lanes; otherwise a new one is drawn from 1 to LineCount.
  if (from->RoadLinks.size() != 2 || to->LineCount > from->LineCount) {
    line = Engine::Random::Shared().Range(1, to->LineCount + 1);
  } else {
    line = std::clamp(line, 1, std::max(1, to->LineCount));
  }
}

// There is no previous point to avoid, so any link may be drawn. Callers must expect null, from a
// point without links or an empty slot.
std::shared_ptr<RoadPoint> TrafficManager::BestDestinationPoint(const RoadPoint& point) {
  if (point.RoadLinks.empty()) return nullptr;
  if (point.RoadLinks.size() < 2) return TargetOf(point.RoadLinks[0]);
  const int index = Engine::Random::Shared().Range(0, static_cast<int>(point.RoadLinks.size()));
  return TargetOf(point.RoadLinks[static_cast<std::size_t>(index)]);
}

std::shared_ptr<RoadPoint> TrafficManager::FindClosestPedestrianPoint(Vector3 pos) const {
  const SectorManager* sectors = SectorManager::Find();
  if (!sectors) return nullptr;
  // Only this one sector is searched, so a nearer point across its border is not considered. A
  // position off the grid looks up -1, which no checked point is filed under.
  auto sector = sectorToSidewalkPoints.find(SectorOf(*sectors, pos));
  if (sector == sectorToSidewalkPoints.end()) return nullptr;
  std::shared_ptr<RoadPoint> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& point : sector->second) {
    const float d = Vector3::Distance(pos, point->Point);
    if (d < bestDistance || !best) best = point, bestDistance = d;
  }
  return best;
}

// At a two-link point the normal is square to the halved bend. The next segment asks from the
// other side and gets the opposite normal with the same factor, so for the same line and divider
// width its start meets this segment's end.
Vector3 TrafficManager::LineNormal(const RoadPoint& normalPoint, const RoadPoint& oppositePoint, float& turnRadius) {
  const Vector3 a = (normalPoint.Point - oppositePoint.Point).Normalized();
  if (normalPoint.RoadLinks.size() != 2) {
    turnRadius = 1;
    return Vector3::Cross(a, Vector3::Up());
  }
  auto other = TargetOf(normalPoint.RoadLinks[0]);
  if (other.get() == &oppositePoint) other = TargetOf(normalPoint.RoadLinks[1]);
  // An empty slot leaves b zero, which gives a factor of 1 and the plain perpendicular of a.
  const Vector3 b = other ? (other->Point - normalPoint.Point).Normalized() : Vector3{};
  // The difference of two unit vectors is twice the sine of half the bend angle, so bends up to 60
  // degrees keep the factor at 1.
  turnRadius = std::max(1.0f, (a - b).Magnitude());
  return Vector3::Cross((a + b).Normalized(), Vector3::Up());
}

// CalcTarget subtracts this at the end and adds it at the start, so both shorten the lane.
Vector3 TrafficManager::CrossRoadShift(const RoadPoint& atPoint, Vector3 lineDirection) {
  return atPoint.RoadLinks.size() >= 5 ? lineDirection * static_cast<float>(atPoint.LineCount) : Vector3{};
}

// Gives the same width whichever point comes first, so both directions keep equal distance from
// the centre: widths 2 and 4 give 3.
float TrafficManager::CalculateSpacerLineWidth(const RoadPoint& firsPoint, const RoadPoint& secondPoint) {
  const RoadLink* there = firsPoint.FirstLinkTo(secondPoint);
  const RoadLink* back = secondPoint.FirstLinkTo(firsPoint);
  if (there && back) return (there->SpacerLineWidth + back->SpacerLineWidth) * 0.5f;
  if (there) return there->SpacerLineWidth;
  if (back) return back->SpacerLineWidth;
  return 0;
}

}  // namespace Game::Traffic
