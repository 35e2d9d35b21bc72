#pragma once
// The traffic manager's road graphs: the lane graph that traffic cars follow and the sidewalk
// graph that pedestrians walk, read from the baked maps (content/data/traffic/) once at start and
// indexed by world sector, and the queries cars and pedestrians make of them. Spawning and
// removal, and the manager's wake and deferred start that call LoadGraphs, come with the
// spawning.
//
//   manager->SerializedMapForVehicle = TrafficManager::BakedMapText("SerializedMapForVehicle");
//   manager->LoadGraphs();            // a missing or broken map logs one error; that graph stays empty
//   manager->CalcTargetPoint(*from, *to, 1, start, end);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"
#include "game/city/traffic/RoadPoint.h"

namespace Game::Traffic {

// Sector number to the points in it, in loading order.
using SectorPoints = std::unordered_map<int, RoadPointList>;

class TrafficManager : public Engine::Component {
 public:
  // No baked link is longer than this.
  static inline float NodesMaxDistance = 50;
  // Lane ends of cars sit this far above their points.
  static constexpr float LinePointUpShift = 0.5f;
  // Lanes on each side that a point may have.
  static constexpr int MaxLineCount = 8;
  // The largest map text read from the content folder.
  static constexpr std::uint64_t MaxMapBytes = 16ull << 20;

  // The graph sources: a list made in code, else the map text; the lane graph logs when it has
  // neither, the sidewalk graph stays empty without a word.
  bool useRoadPointsList = false;
  RoadPointList roadPointsList;
  bool usePedestrainPointsList = false;
  RoadPointList PedestrainPointsList;
  std::optional<std::string> SerializedMapForVehicle;
  std::optional<std::string> SerializedMapForPedestrian;

  // Lane widths, metres.
  float RoadLineSize = 3;
  float SideWalkLineSize = 0.3f;

  // The graphs, built by LoadGraphs.
  RoadPointList listRoadPoints;
  SectorPoints sectorToRoadPoints;
  RoadPointList listPointsSidewalk;
  SectorPoints sectorToSidewalkPoints;

  // Loads both graphs from their sources and indexes them.
  void LoadGraphs();
  // Appends each point, in order, to the list and to its sector's list.
  static void AddPoints(const RoadPointList& points, SectorPoints& sectorToPoint, RoadPointList& listPoints);

  // The text of content/data/traffic/<mapName>.json; nothing (and an error logged) when it cannot
  // be read.
  static std::optional<std::string> BakedMapText(std::string_view mapName);
  // Reads a map text into `points`. Text that is not JSON, holds no point array, or a broken
  // graph (CheckGraph) logs one error naming the map and leaves `points` empty.
  static bool ReadMap(std::string_view mapName, std::string_view text, RoadPointList& points);
  // Whether the points make a sound graph: no empty slot, each point listed once, finite numbers,
  // LineCount in 1..MaxLineCount, a positive limit, on the sector grid, at least one link, and
  // every link to a point of the list, not of zero length, with its twin. Logs the first fault
  // with the map's name and the point's index and position.
  static bool CheckGraph(std::string_view mapName, const RoadPointList& points);

  // The lane `line` (1 = next to the centre line) of a car from `from` to `to`: where it starts
  // and ends, to the right of the direction of travel and LinePointUpShift up.
  void CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line, Engine::Vector3& startLine,
                       Engine::Vector3& endLine) const;
  // The same for a pedestrian, with the sidewalk lane width and no lift.
  void CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line, Engine::Vector3& startLine,
                               Engine::Vector3& endLine) const;
  // At the end of the lane from `from` to `to`: the next segment, by a random link of `to` that
  // does not lead back (unless it is the only one), and the lane on it.
  static void GetNextRoute(std::shared_ptr<RoadPoint>& from, std::shared_ptr<RoadPoint>& to, int& line);
  // Where a new car or pedestrian at `point` heads first.
  static std::shared_ptr<RoadPoint> BestDestinationPoint(const RoadPoint& point);
  // The nearest sidewalk point in the sector of `pos`; null when that sector has none.
  std::shared_ptr<RoadPoint> FindClosestPedestrianPoint(Engine::Vector3 pos) const;

  // The lanes' normal at `normalPoint` for a lane coming from `oppositePoint`, and how much wider
  // the lanes spread there: 1 on a straight road, about 1.41 at a right-angle bend, 2 at a U-turn.
  static Engine::Vector3 LineNormal(const RoadPoint& normalPoint, const RoadPoint& oppositePoint, float& turnRadius);
  // How far lane ends stop short of a large crossing (five links or more): LineCount metres.
  static Engine::Vector3 CrossRoadShift(const RoadPoint& atPoint, Engine::Vector3 lineDirection);
  // The divider width between the two points: the mean of both links' widths where both exist.
  static float CalculateSpacerLineWidth(const RoadPoint& firsPoint, const RoadPoint& secondPoint);

 private:
  void CalcTarget(const RoadPoint& from, const RoadPoint& to, int line, float lineSize, float lift,
                  Engine::Vector3& startLine, Engine::Vector3& endLine) const;
};

}  // namespace Game::Traffic
