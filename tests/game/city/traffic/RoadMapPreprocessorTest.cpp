// Baking a node graph: the points it gives, how long links are split, and the repair of links.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "game/city/traffic/Node.h"
#include "game/city/traffic/RoadMapPreprocessor.h"
#include "tests/game/city/traffic/TrafficGraphs.h"

using namespace TrafficTests;
using Engine::Vector3;
using Game::Traffic::Node;
using Game::Traffic::RoadMapPreprocessor;
using Game::Traffic::TrafficManager;

namespace {

// The points of the map text as the game reads them.
RoadPointList Baked(std::vector<Node*> nodes) {
  const std::string text = RoadMapPreprocessor().PrebuildRoadPoints(&nodes);
  Engine::Testing::TestWorld world;
  RoadPointList points;
  EXPECT_TRUE(TrafficManager::ReadMap("baked", text, points, CitySectors())) << text;
  return points;
}

}  // namespace

TEST(RoadMapPreprocessor, LongLinksAreSplitEvenlyWithTheMeanWidthAndNoLimit) {
  struct Case {
    float length;
    int newPoints;
    float spacing;
  };
  const Case cases[] = {{120, 2, 40}, {100, 2, 100.0f / 3}, {150, 3, 37.5f}, {50, 0, 50}, {50.5f, 1, 25.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Node a, b;
    a.Position = {-25, 0, 5};
    b.Position = {-25 + c.length, 0, 5};
    a.LineCount = 2;
    b.LineCount = 1;
    a.SpeedLimit = 40;
    b.SpeedLimit = 60;
    // Twin links of different widths.
    a.NodeLinks.push_back({&b, 1});
    b.NodeLinks.push_back({&a, 3});
    const RoadPointList points = Baked({&a, &b});
    ASSERT_EQ(points.size(), static_cast<std::size_t>(2 + c.newPoints));
    EXPECT_EQ(points[0]->SpeedLimit, 40.0f);
    EXPECT_EQ(points[1]->SpeedLimit, 60.0f);
    // Walk from A to B: every piece as long as the others, both ways the mean width when split.
    auto at = points[0];
    std::shared_ptr<RoadPoint> before;
    for (int piece = 0; piece <= c.newPoints; ++piece) {
      const auto next = TargetOf(*at, at == points[0] || c.newPoints == 0 ? 0 : 1);
      ASSERT_NE(next, nullptr);
      EXPECT_NEAR(Vector3::Distance(at->Point, next->Point), c.spacing, 1e-3f);
      EXPECT_EQ(next->Point.z, 5.0f);
      const float there = at->GetSpaceLineWidthToNode(*next), back = next->GetSpaceLineWidthToNode(*at);
      if (c.newPoints == 0) {
        EXPECT_EQ(there, 1.0f);
        EXPECT_EQ(back, 3.0f);
      } else {
        EXPECT_EQ(there, 2.0f);
        EXPECT_EQ(back, 2.0f);
      }
      if (next != points[1]) {
        // A split point: two links, A's lane count (A was split first), no limit.
        EXPECT_EQ(next->RoadLinks.size(), 2u);
        EXPECT_EQ(TargetOf(*next, 0), at);
        EXPECT_EQ(next->LineCount, 2);
        EXPECT_EQ(next->SpeedLimit, FLT_MAX);
      }
      before = at;
      at = next;
    }
    EXPECT_EQ(at, points[1]);
    // B's one link now leads to the last piece.
    EXPECT_EQ(TargetOf(*points[1], 0), before);
  }
}

TEST(RoadMapPreprocessor, PointsCarryTheirNodesLanesAndLimits) {
  Node a, b, c, lonely;
  a.Position = {0, 0, 5};
  b.Position = {10, 0, 5};
  c.Position = {10, 0, 15};
  a.SpeedLimit = std::numeric_limits<float>::infinity();
  b.SpeedLimit = 40;
  c.LineCount = 3;
  a.NodeLinks = {{&b, 0.5f}};
  b.NodeLinks = {{&a, 0.5f}, {&c, 0}};
  c.NodeLinks = {{&b, 0}};
  // Visited depth first from the array's order; a node without links gives no point.
  const RoadPointList points = Baked({&lonely, &c, &a});
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->Point, c.Position);
  EXPECT_EQ(points[1]->Point, b.Position);
  EXPECT_EQ(points[2]->Point, a.Position);
  EXPECT_EQ(points[0]->LineCount, 3);
  EXPECT_EQ(points[1]->SpeedLimit, 40.0f);
  EXPECT_EQ(points[2]->SpeedLimit, FLT_MAX);
  // Links in the nodes' order, with their own widths.
  EXPECT_EQ(TargetOf(*points[1], 0), points[2]);
  EXPECT_EQ(TargetOf(*points[1], 1), points[0]);
  EXPECT_EQ(points[1]->RoadLinks[0]->SpacerLineWidth, 0.5f);
  EXPECT_FALSE(points[0]->setAutoPoints || points[0]->sortAscending || points[0]->sortDescendong);

  RoadMapPreprocessor baker;
  EXPECT_EQ(baker.PrebuildRoadPoints(nullptr), "");
  std::vector<Node*> none;
  EXPECT_EQ(baker.PrebuildRoadPoints(&none), R"({"$content":[],"$type":"Game.Traffic.RoadPoint[]"})");
}

TEST(RoadMapPreprocessor, ALongChainBakesWithoutDeepRecursion) {
  constexpr int count = 20000;
  std::vector<Node> chain(count);
  std::vector<Node*> nodes;
  for (int i = 0; i < count; ++i) {
    // A snake of 4 m steps, 100 to a row.
    const int row = i / 100, column = row % 2 == 0 ? i % 100 : 99 - i % 100;
    chain[i].Position = {-490 + 4 * static_cast<float>(column), 0, -490 + 4 * static_cast<float>(row)};
    if (i > 0) chain[i].NodeLinks.push_back({&chain[i - 1], 0});
    if (i + 1 < count) chain[i].NodeLinks.push_back({&chain[i + 1], 0});
    nodes.push_back(&chain[i]);
  }
  const RoadPointList points = Baked(nodes);
  ASSERT_EQ(points.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(points.back()->Point, chain.back().Position);
}

TEST(RoadMapPreprocessor, CureNodesTwinsOneWayLinksAndDropsBrokenOnes) {
  Node a, b, c, outside;
  a.NodeLinks = {{nullptr, 1}, {&b, 2}, {&a, 3}, {&c, 4}, {&outside, 5}};
  b.NodeLinks = {{&c, 0}};
  c.NodeLinks = {{&a, 6}, {&b, 0}};
  RoadMapPreprocessor::CureNodes({&a, &b, &c});
  // A keeps its links to other nodes, in order.
  EXPECT_EQ(a.GetLinkedNodesList(), (std::vector<Node*>{&b, &c, &outside}));
  EXPECT_EQ(a.GetSpaceLineWidthToNode(&c), 4.0f);
  // B gains the twin of A's link, with its width; C had one already and gains none.
  EXPECT_EQ(b.GetLinkedNodesList(), (std::vector<Node*>{&c, &a}));
  EXPECT_EQ(b.GetSpaceLineWidthToNode(&a), 2.0f);
  EXPECT_EQ(c.GetLinkedNodesList(), (std::vector<Node*>{&a, &b}));
  EXPECT_EQ(c.GetSpaceLineWidthToNode(&a), 6.0f);
  // A node outside the array is linked back as well.
  EXPECT_EQ(outside.GetLinkedNodesList(), (std::vector<Node*>{&a}));
  EXPECT_EQ(outside.GetSpaceLineWidthToNode(&a), 5.0f);
  EXPECT_EQ(c.GetSpaceLineWidthToNode(&outside), 0.0f);
}
