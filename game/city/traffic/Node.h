#pragma once
// A node of a road graph as it is laid out before baking, and its links. The bake tool makes the
// nodes from the city; RoadMapPreprocessor turns them into the flat graph of RoadPoints. Nodes
// are owned by whoever lays them out; links point at nodes of the same array.
#include <limits>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Game::Traffic {

struct Node;

struct NodeLink {
  Node* Link = nullptr;
  // The width of the divider between the two directions of traffic on this link.
  float SpacerLineWidth = 0;
};

struct Node {
  // The node's world position, metres.
  Engine::Vector3 Position;
  // Lanes on each side of the centre line.
  int LineCount = 1;
  // +infinity: no limit.
  float SpeedLimit = std::numeric_limits<float>::infinity();
  std::vector<NodeLink> NodeLinks;

  // The Link of every NodeLink, in list order.
  std::vector<Node*> GetLinkedNodesList() const;
  // The SpacerLineWidth of the first link to `toNode`, else 0.
  float GetSpaceLineWidthToNode(const Node* toNode) const;
};

}  // namespace Game::Traffic
