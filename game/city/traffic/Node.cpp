/*
 * Answers questions about a road node's links by scanning them in list order; the node pointers it
 * returns are not owned.
 */
#include "game/city/traffic/Node.h"

namespace Game::Traffic {

std::vector<Node*> Node::GetLinkedNodesList() const {
  std::vector<Node*> linked;
  linked.reserve(NodeLinks.size());
  for (const auto& link : NodeLinks) linked.push_back(link.Link);
  return linked;
}

float Node::GetSpaceLineWidthToNode(const Node* toNode) const {
  for (const auto& link : NodeLinks)
    if (link.Link == toNode) return link.SpacerLineWidth;
  // A link without a divider also gives 0, so this result does not prove the nodes are unlinked.
  return 0;
}

}  // namespace Game::Traffic
