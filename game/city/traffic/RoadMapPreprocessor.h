#pragma once
// Bakes a node graph into the map text the traffic manager reads: one RoadPoint per linked node,
// and links longer than TrafficManager::NodesMaxDistance split into even pieces. Used by the bake
// tool (app/roadbake); the game calls none of it.
//
//   RoadMapPreprocessor::CureNodes(nodes);           // every link gets its twin
//   std::string text = RoadMapPreprocessor().PrebuildRoadPoints(&nodes);
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/city/traffic/Node.h"
#include "game/city/traffic/RoadPoint.h"

namespace Game::Traffic {

class RoadMapPreprocessor {
 public:
  // Drops links to no node or to the node itself, and gives every other link a twin leading back
  // (with the same divider width) where the linked node has none.
  static void CureNodes(const std::vector<Node*>& nodes);

  // The map text of the nodes: their points in visiting order, then the points made by splitting.
  // No array gives the empty text. Nodes are expected cured; a node without links is left out.
  std::string PrebuildRoadPoints(const std::vector<Node*>* nodes);

  // The points of the last bake, in the order the text lists them.
  const RoadPointList& Points() const { return points; }

 private:
  void Visit(Node* start);
  void Subdivide(const std::shared_ptr<RoadPoint>& self);
  bool Visited(const Node* node) const { return usedNodes.contains(node); }

  RoadPointList points;
  std::unordered_set<const Node*> usedNodes;
  std::unordered_set<const RoadPoint*> usedRPs;
  // Node to point, in insertion order, with an index for look-ups.
  std::vector<std::pair<const Node*, std::shared_ptr<RoadPoint>>> nodeToPoints;
  std::unordered_map<const Node*, std::size_t> nodeToPointIndex;
};

}  // namespace Game::Traffic
