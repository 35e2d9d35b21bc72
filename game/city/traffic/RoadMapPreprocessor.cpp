#include "game/city/traffic/RoadMapPreprocessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

namespace Game::Traffic {

using Engine::Vector3;

void RoadMapPreprocessor::CureNodes(const std::vector<Node*>& nodes) {
  std::vector<std::size_t> dropped;
  for (Node* node : nodes) {
    if (!node) continue;
    dropped.clear();
    for (std::size_t i = 0; i < node->NodeLinks.size(); ++i) {
      const NodeLink link = node->NodeLinks[i];
      if (!link.Link || link.Link == node) {
        dropped.push_back(i);
        continue;
      }
      const auto& back = link.Link->NodeLinks;
      const bool twinned = std::any_of(back.begin(), back.end(), [node](const NodeLink& l) { return l.Link == node; });
      if (!twinned) link.Link->NodeLinks.push_back({node, link.SpacerLineWidth});
    }
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
      node->NodeLinks.erase(node->NodeLinks.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

std::string RoadMapPreprocessor::PrebuildRoadPoints(const std::vector<Node*>* nodes) {
  if (!nodes) return {};
  usedNodes.clear();
  nodeToPoints.clear();
  nodeToPointIndex.clear();
  points.clear();
  for (Node* node : *nodes)
    if (node) Visit(node);
  usedRPs.clear();
  // By index: subdividing appends to `points`, never to the table.
  for (std::size_t i = 0; i < nodeToPoints.size(); ++i) Subdivide(nodeToPoints[i].second);
  return GlobalComponent::SolvaneSerializier::JSONSerialize(points);
}

// Depth first, with an explicit stack: a chain of nodes may be thousands long.
void RoadMapPreprocessor::Visit(Node* start) {
  struct Frame {
    Node* node;
    RoadPoint* point;
    std::size_t next;
  };
  std::vector<Frame> stack;
  auto open = [&](Node* node) {
    usedNodes.insert(node);
    auto point = std::make_shared<RoadPoint>();
    point->Point = node->Position;
    point->LineCount = node->LineCount;
    point->SpeedLimit = std::isinf(node->SpeedLimit) && node->SpeedLimit > 0 ? FLT_MAX : node->SpeedLimit;
    point->RoadLinks.resize(node->NodeLinks.size());
    points.push_back(point);
    nodeToPointIndex.emplace(node, nodeToPoints.size());
    nodeToPoints.emplace_back(node, point);
    stack.push_back({node, point.get(), 0});
  };
  auto opens = [&](const Node* node) { return node && !Visited(node) && !node->NodeLinks.empty(); };
  if (!opens(start)) return;
  open(start);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->NodeLinks.size()) {
      stack.pop_back();
      continue;
    }
    Node* linked = top.node->NodeLinks[top.next].Link;
    if (opens(linked)) {
      // The slot is filled once the linked node's own visit is done.
      open(linked);
      continue;
    }
    const std::size_t slot = top.next++;
    auto found = linked ? nodeToPointIndex.find(linked) : nodeToPointIndex.end();
    // A link to no node, or to a node that gives no point, stays an empty slot.
    if (found == nodeToPointIndex.end()) continue;
    auto link = std::make_shared<RoadLink>();
    link->Link = nodeToPoints[found->second].second;
    link->SpacerLineWidth = top.node->GetSpaceLineWidthToNode(linked);
    top.point->RoadLinks[slot] = std::move(link);
  }
}

void RoadMapPreprocessor::Subdivide(const std::shared_ptr<RoadPoint>& self) {
  RoadPoint& p = *self;
  if (!usedRPs.insert(&p).second) return;
  const float maxDistance = TrafficManager::NodesMaxDistance;
  if (!(maxDistance > 0)) return;
  for (std::size_t i = 0; i < p.RoadLinks.size(); ++i) {
    const std::shared_ptr<RoadLink> link = p.RoadLinks[i];
    if (!link) continue;
    const std::shared_ptr<RoadPoint> q = link->Link.lock();
    // Each pair of twins is split once, from the side subdivided first.
    if (!q || usedRPs.contains(q.get())) continue;
    const float d = Vector3::Distance(p.Point, q->Point);
    if (!(d > maxDistance)) continue;
    // Not finite, or more pieces than an int counts: no city has such a link; it stays whole.
    const float pieces = std::floor(d / maxDistance);
    if (!(pieces < 2147483648.0f)) continue;
    const int n = static_cast<int>(pieces);
    const float step = d / static_cast<float>(n + 1);
    const Vector3 dir = (q->Point - p.Point).Normalized();
    const float w = (q->GetSpaceLineWidthToNode(p) + p.GetSpaceLineWidthToNode(*q)) * 0.5f;
    std::shared_ptr<RoadPoint> previous;
    for (int k = 1; k <= n; ++k) {
      auto made = std::make_shared<RoadPoint>();
      made->Point = p.Point + dir * (step * static_cast<float>(k));
      made->LineCount = p.LineCount;
      made->RoadLinks.resize(2);
      auto back = std::make_shared<RoadLink>();
      back->SpacerLineWidth = w;
      back->Link = previous ? previous : self;
      made->RoadLinks[0] = std::move(back);
      usedRPs.insert(made.get());
      points.push_back(made);
      if (!previous) {
        link->Link = made;
        link->SpacerLineWidth = w;
      } else {
        auto forward = std::make_shared<RoadLink>();
        forward->Link = made;
        forward->SpacerLineWidth = w;
        previous->RoadLinks[1] = std::move(forward);
      }
      previous = std::move(made);
    }
    // The twin on q's side now leads to the last new point. A one-way link has none, and the
    // last new point's way on stays an empty slot.
    for (auto& twin : q->RoadLinks) {
      if (!twin || twin->Link.lock().get() != &p) continue;
      twin->Link = previous;
      twin->SpacerLineWidth = w;
      auto forward = std::make_shared<RoadLink>();
      forward->Link = q;
      forward->SpacerLineWidth = w;
      previous->RoadLinks[1] = std::move(forward);
      break;
    }
  }
}

}  // namespace Game::Traffic
