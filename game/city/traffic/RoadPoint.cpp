/*
 * Finds the first link from one point to another by comparing addresses; empty slots and expired
 * targets never match, and the width comes from that same link.
 */
#include "game/city/traffic/RoadPoint.h"

namespace Game::Traffic {

const RoadLink* RoadPoint::FirstLinkTo(const RoadPoint& toNode) const {
  for (const auto& link : RoadLinks) {
    if (!link) continue;
    const auto target = link->Link.lock();
    if (target.get() == &toNode) return link.get();
  }
  return nullptr;
}

float RoadPoint::GetSpaceLineWidthToNode(const RoadPoint& toNode) const {
  const RoadLink* link = FirstLinkTo(toNode);
  return link ? link->SpacerLineWidth : 0.0f;
}

}  // namespace Game::Traffic
