#pragma once
// A point of a baked lane or sidewalk graph and its links, as the baked map texts hold them. The
// map's top-level array owns the points; a link holds its target weakly, so the graph's cycles
// free with the array.
#include <cfloat>
#include <memory>
#include <vector>

#include "engine/core/math/Vector.h"
#include "game/foundation/serialization/Serializable.h"

namespace Game::Traffic {

struct RoadPoint;

struct RoadLink {
  std::weak_ptr<RoadPoint> Link;
  float SpacerLineWidth = 0;
  SOLVANE_RECORD(RoadLink, "Game.Traffic.RoadLink", Link, SpacerLineWidth);
};

struct RoadPoint {
  // Editor helpers: written false, never read.
  bool setAutoPoints = false;
  bool sortAscending = false;
  bool sortDescendong = false;
  Engine::Vector3 Point;
  // An empty slot is null.
  std::vector<std::shared_ptr<RoadLink>> RoadLinks;
  int LineCount = 1;
  // The largest float means no limit.
  float SpeedLimit = FLT_MAX;

  // The divider width of the first link to `toNode`, else 0.
  float GetSpaceLineWidthToNode(const RoadPoint& toNode) const;
  // The first link to `toNode`, else null.
  const RoadLink* FirstLinkTo(const RoadPoint& toNode) const;

  SOLVANE_RECORD(RoadPoint, "Game.Traffic.RoadPoint", setAutoPoints, sortAscending, sortDescendong, Point, RoadLinks,
                 LineCount, SpeedLimit);
};

// A graph as a map holds it: every point once, in baking order.
using RoadPointList = std::vector<std::shared_ptr<RoadPoint>>;

}  // namespace Game::Traffic

// The engine's vector is written as {"x":..,"y":..,"z":..}. The first record of the game to hold
// one registers it here; a second would move this line to the foundation.
SOLVANE_EXTERNAL_RECORD(Engine::Vector3, "Engine.Vector3", x, y, z);
