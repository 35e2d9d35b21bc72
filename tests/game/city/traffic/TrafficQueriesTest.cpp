// The lane geometry, the next segment and the searches the traffic manager offers to cars and
// pedestrians.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Random.h"
#include "tests/game/city/traffic/TrafficGraphs.h"

using namespace TrafficTests;
using Engine::Vector3;
using Game::Traffic::TrafficManager;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST(TrafficQueries, EastBoundLanesLieSouthOfTheCentreLineAndHalfAMetreUp) {
  ManagerFixture f;
  Graph g;
  auto from = g.Add({0, 0, 5}, 2), to = g.Add({40, 0, 5}, 2);
  Graph::Both(from, to);
  struct Case {
    int line;
    float south;
  };
  for (const Case& c : {Case{1, 1.5f}, Case{2, 4.5f}}) {
    SCOPED_TRACE(c.line);
    Vector3 start, end;
    f.manager->CalcTargetPoint(*from, *to, c.line, start, end);
    ExpectNear(start, {0, 0.5f, 5 - c.south});
    ExpectNear(end, {40, 0.5f, 5 - c.south});
    // West-bound, the same lane lies north.
    f.manager->CalcTargetPoint(*to, *from, c.line, start, end);
    ExpectNear(start, {40, 0.5f, 5 + c.south});
    ExpectNear(end, {0, 0.5f, 5 + c.south});
  }
  // A divider of 1 m on the link moves every lane out by it; a pedestrian's lanes are 0.3 m wide
  // and on the ground.
  from->RoadLinks[0]->SpacerLineWidth = 1;
  to->RoadLinks[0]->SpacerLineWidth = 1;
  Vector3 start, end;
  f.manager->CalcTargetPoint(*from, *to, 1, start, end);
  ExpectNear(end, {40, 0.5f, 2.5f});
  f.manager->CalcTargetSidewalkPoint(*from, *to, 2, start, end);
  ExpectNear(start, {0, 0, 5 - 0.45f - 1});
  ExpectNear(end, {40, 0, 5 - 0.45f - 1});
}

TEST(TrafficQueries, TurnRadiusGrowsWithTheBendAtTwoLinkPoints) {
  struct Case {
    const char* name;
    Vector3 other;  // the point's other neighbour; the lane comes from the west
    int extraLinks;
    float turnRadius;
    Vector3 normal;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {"straight", {20, 0, 0}, 0, 1, {0, 0, 1}},
      {"right-angle bend", {10, 0, 10}, 0, std::sqrt(2.0f), {-h, 0, h}},
      {"U-turn", {0, 0, 0}, 0, 2, {0, 0, 0}},
      {"three links", {10, 0, 10}, 1, 1, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    auto opposite = g.Add({0, 0, 0}), point = g.Add({10, 0, 0}), other = g.Add(c.other);
    Graph::Both(point, opposite);
    Graph::Both(point, other);
    for (int i = 0; i < c.extraLinks; ++i) Graph::Both(point, g.Add({10, 0, -10.0f - static_cast<float>(i)}));
    float turnRadius = 0;
    const Vector3 normal = TrafficManager::LineNormal(*point, *opposite, turnRadius);
    EXPECT_NEAR(turnRadius, c.turnRadius, 1e-5f);
    ExpectNear(normal, c.normal);
  }
}

TEST(TrafficQueries, LaneEndsStopShortOnlyAtPointsOfFiveLinksOrMore) {
  ManagerFixture f;
  for (int links : {4, 5, 6}) {
    SCOPED_TRACE(links);
    Graph g;
    auto from = g.Add({0, 0, 5}, 1), crossing = g.Add({40, 0, 5}, 2);
    Graph::Both(from, crossing);
    for (int i = 1; i < links; ++i) Graph::Both(crossing, g.Add({40 + static_cast<float>(i), 0, 30}));
    Vector3 start, end;
    f.manager->CalcTargetPoint(*from, *crossing, 1, start, end);
    // Pulled back by the crossing's LineCount, in metres.
    EXPECT_NEAR(end.x, links >= 5 ? 38.0f : 40.0f, 1e-4f);
    f.manager->CalcTargetPoint(*crossing, *from, 1, start, end);
    EXPECT_NEAR(start.x, links >= 5 ? 38.0f : 40.0f, 1e-4f);
    EXPECT_NEAR(end.x, 0.0f, 1e-4f);
  }
}

TEST(TrafficQueries, SpacerWidthIsTheMeanOfTheLinksThatExist) {
  Graph g;
  auto a = g.Add({0, 0, 5}), b = g.Add({10, 0, 5}), c = g.Add({20, 0, 5});
  Graph::Link(a, b, 1);
  Graph::Link(b, a, 3);
  Graph::Link(b, c, 2);
  EXPECT_EQ(TrafficManager::CalculateSpacerLineWidth(*a, *b), 2.0f);
  EXPECT_EQ(TrafficManager::CalculateSpacerLineWidth(*b, *c), 2.0f);
  EXPECT_EQ(TrafficManager::CalculateSpacerLineWidth(*c, *b), 2.0f);
  EXPECT_EQ(TrafficManager::CalculateSpacerLineWidth(*a, *c), 0.0f);
}

TEST(TrafficQueries, NextRouteLeavesByAnotherLinkAndKeepsOrDrawsTheLane) {
  struct Case {
    const char* name;
    int toLinks;    // links of the point reached: 1 is a dead end
    int fromLines;  // lanes of the point reached, the new segment's start
    int nextLines;  // lanes of the point after it
    int line;       // the lane the car drove in
    int keptLine;   // the lane on the new segment, or 0 when it is drawn from 1..nextLines
  };
  const Case cases[] = {
      {"straight on, as many lanes", 2, 2, 2, 2, 2},     {"straight on, fewer lanes: clamped", 2, 3, 2, 3, 2},
      {"straight on, more lanes: drawn", 2, 2, 3, 2, 0}, {"at a junction: drawn", 3, 2, 2, 1, 0},
      {"at a dead end: back, drawn", 1, 2, 2, 1, 0},
  };
  Engine::Random::Shared().InitState(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> drawn;
    for (int round = 0; round < 200; ++round) {
      Graph g;
      auto start = g.Add({0, 0, 5}, c.fromLines);
      auto reached = g.Add({20, 0, 5}, c.fromLines);
      Graph::Both(start, reached);
      std::set<RoadPoint*> ways;
      for (int i = 1; i < c.toLinks; ++i) {
        auto next = g.Add({40, 0, 5 + 20 * static_cast<float>(i - 1)}, c.nextLines);
        Graph::Both(reached, next);
        ways.insert(next.get());
      }
      if (c.toLinks == 1) {
        start->LineCount = c.nextLines;
        ways.insert(start.get());
      }
      auto from = start, to = reached;
      int line = c.line;
      TrafficManager::GetNextRoute(from, to, line);
      EXPECT_EQ(from, reached);
      ASSERT_TRUE(ways.contains(to.get()));
      if (c.keptLine) {
        EXPECT_EQ(line, c.keptLine);
      } else {
        ASSERT_GE(line, 1);
        ASSERT_LE(line, c.nextLines);
        drawn.insert(line);
      }
    }
    if (!c.keptLine) {
      EXPECT_EQ(drawn.size(), static_cast<std::size_t>(c.nextLines));
    }
  }
}

TEST(TrafficQueries, DestinationIsTheOnlyLinkOrARandomOne) {
  Graph g;
  auto a = g.Add({0, 0, 5}), b = g.Add({10, 0, 5}), c = g.Add({10, 0, 15}), d = g.Add({10, 0, -5});
  Graph::Both(a, b);
  EXPECT_EQ(TrafficManager::BestDestinationPoint(*a), b);
  Graph::Both(b, c);
  Graph::Both(b, d);
  std::set<RoadPoint*> seen;
  for (int i = 0; i < 100; ++i) seen.insert(TrafficManager::BestDestinationPoint(*b).get());
  EXPECT_EQ(seen, (std::set<RoadPoint*>{a.get(), c.get(), d.get()}));
}

TEST(TrafficQueries, ClosestSidewalkPointIsSearchedInThePositionsSectorOnly) {
  ManagerFixture f;
  Graph g;
  // Sector 55 spans x 0..100, z 0..100.
  auto first = g.Add({10, 0, 10}), twin = g.Add({30, 0, 10}), far = g.Add({90, 0, 90}), over = g.Add({-1, 0, 10});
  Graph::Both(first, twin);
  Graph::Both(twin, far);
  Graph::Both(far, over);
  TrafficManager::AddPoints(g.points, f.manager->sectorToSidewalkPoints, f.manager->listPointsSidewalk, *f.sectors);
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({80, 0, 80}), far);
  // Equally near: the first in the list.
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({20, 0, 10}), first);
  // The point over the sector's edge is nearer, but in sector 54.
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({1, 0, 10}), first);
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({-2, 0, 10}), over);
  // A sector without sidewalk points, and a position off the grid.
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({250, 0, 250}), nullptr);
  EXPECT_EQ(f.manager->FindClosestPedestrianPoint({900, 0, 0}), nullptr);
}

TEST(TrafficQueries, SectorsAreNumberedAlongRowsFromTheSouthWestCorner) {
  struct Case {
    Vector3 at;
    int sector;
  };
  const Case cases[] = {{{-500, 0, -500}, 0}, {{-401, 0, -500}, 0}, {{-400, 0, -500}, 1}, {{499.9f, 0, 499.9f}, 99},
                        {{0, 0, 0}, 55},      {{-0.1f, 0, 0}, 54},  {{500, 0, 0}, -1},    {{0, 0, -500.1f}, -1},
                        {{NAN, 0, 0}, -1},    {{1e30f, 0, 0}, -1}};
  Engine::Testing::TestWorld world;
  for (const Case& c : cases)
    EXPECT_EQ(TrafficManager::SectorOf(CitySectors(), c.at), c.sector) << c.at.x << " " << c.at.z;
  // Off the grid is an answer here, not a fault of the caller's.
  EXPECT_EQ(world.log().Count(Engine::LogLevel::Error), 0);
}
