// The map text: what the baker writes for a two-point map, what the traffic manager reads back
// and what it refuses.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/city/traffic/Node.h"
#include "game/city/traffic/RoadMapPreprocessor.h"
#include "tests/game/city/traffic/TrafficGraphs.h"

using namespace TrafficTests;
using Engine::LogLevel;
using Game::Traffic::Node;
using Game::Traffic::RoadMapPreprocessor;
using Game::Traffic::TrafficManager;

namespace {

// The writer's output is compared byte for byte, so the order of the members in these two
// fragments matters as much as their values.
const std::string kFlags = R"("setAutoPoints":false,"sortAscending":false,"sortDescendong":false,)";
// The limit is FLT_MAX written out with the digits of a double; read back into a float it is
// FLT_MAX again.
const std::string kTail = R"("LineCount":1,"SpeedLimit":3.4028234663852886E+38)";
// A at (0, 0, 0) and B at (10, 0, 0), linked both ways, baked in that order.
const std::string kTwoPoints = R"({"$content":[{)" + kFlags +
                               R"("Point":{"x":0.0,"y":0.0,"z":0.0},"RoadLinks":[{"Link":{)" + kFlags +
                               R"("Point":{"x":10.0,"y":0.0,"z":0.0},"RoadLinks":[{"Link":{"$ref":"0"},)" +
                               R"("SpacerLineWidth":0.0}],)" + kTail + R"(,"$id":"2"},"SpacerLineWidth":0.0}],)" +
                               kTail + R"(,"$id":"0"},{"$ref":"2"}],"$type":"Game.Traffic.RoadPoint[]"})";

// Changes only the first match. When nothing matches, the test fails but the text comes back
// unchanged, so the caller still has a usable string.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// B is written inside A's link, so the array's second slot is only a reference to it. B's link
// back refers to A while A is still open and its "$id" has not yet appeared, so the reader must
// resolve references to an object it has not finished.
TEST(RoadMap, TwoPointMapIsWrittenDepthFirstAndReadsBackByteForByte) {
  Node a, b;
  a.Position = {0, 0, 0};
  b.Position = {10, 0, 0};
  a.NodeLinks.push_back({&b, 0});
  b.NodeLinks.push_back({&a, 0});
  std::vector<Node*> nodes{&a, &b};
  const std::string text = RoadMapPreprocessor().PrebuildRoadPoints(&nodes);
  EXPECT_EQ(text, kTwoPoints);

  Engine::Testing::TestWorld world;
  RoadPointList points;
  ASSERT_TRUE(TrafficManager::ReadMap("SerializedMapForVehicle", text, points, CitySectors()));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(TargetOf(*points[0], 0), points[1]);
  EXPECT_EQ(TargetOf(*points[1], 0), points[0]);
  EXPECT_EQ(points[1]->Point, Engine::Vector3(10, 0, 0));
  EXPECT_EQ(points[0]->SpeedLimit, FLT_MAX);
  // Writing the points that were read must give the same text, so the reader has to keep the order
  // of points and links as well as their values.
  EXPECT_EQ(Game::GlobalComponent::SolvaneSerializier::JSONSerialize(points), text);
  EXPECT_EQ(world.log().Count(LogLevel::Error), 0);
}

TEST(RoadMap, MembersInAnyOrderAndTheEditorFlagsAreIgnored) {
  // The second point leaves out LineCount, SpeedLimit and its y, and its link leaves out the
  // width. The map is still accepted, so the defaults must pass the range checks; y is expected to
  // be 0.
  const std::string text = R"({"$type":"Game.Traffic.RoadPoint[]","$content":[{"$id":"7","SpeedLimit":40,)"
                           R"("RoadLinks":[{"SpacerLineWidth":0.5,"Link":{"RoadLinks":[{"Link":{"$ref":"7"}}],)"
                           R"("setAutoPoints":true,"Point":{"z":5,"x":20},"$id":"8"}}],"LineCount":2,)"
                           R"("Point":{"y":0,"x":0,"z":5}},{"$ref":"8"}]})";
  Engine::Testing::TestWorld world;
  RoadPointList points;
  ASSERT_TRUE(TrafficManager::ReadMap("SerializedMapForVehicle", text, points, CitySectors()));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->LineCount, 2);
  EXPECT_EQ(points[0]->SpeedLimit, 40.0f);
  EXPECT_EQ(points[0]->RoadLinks[0]->SpacerLineWidth, 0.5f);
  EXPECT_EQ(points[1]->Point, Engine::Vector3(20, 0, 5));
  EXPECT_EQ(TargetOf(*points[1], 0), points[0]);
}

// Each broken map is refused with one error that names the map and the point; nothing of it is kept.
TEST(RoadMap, BrokenMapsAreRefusedWithOneErrorNamingMapAndPoint) {
  // A line of three points, A - B - C, 10 m apart, inside the sector grid.
  auto line = [] {
    // Built anew on each call. The points are held by shared pointers, so a single graph used by
    // all the cases would carry the damage of one into the next.
    Graph g;
    auto a = g.Add({0, 0, 5}), b = g.Add({10, 0, 5}), c = g.Add({20, 0, 5});
    Graph::Both(a, b);
    Graph::Both(b, c);
    return g;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The text is a function, so each broken map is made only when its case runs. The error is just
  // a part of the expected log line; the loop checks the map's name and the ending for all cases.
  struct Case {
    const char* name;
    std::function<std::string()> text;
    const char* error;
  };
  const Case cases[] = {
      {"empty text", [] { return std::string(); }, "SerializedMapForVehicle: not a JSON text"},
      {"not JSON", [] { return std::string("{\"$content\":["); }, "SerializedMapForVehicle: not a JSON text"},
      {"no \"$type\"", [] { return std::string(R"([{"LineCount":1,"RoadLinks":[]}])"); }, "holds no point array"},
      {"another type", [] { return std::string(R"({"$content":7,"$type":"System.Int32"})"); }, "holds no point array"},
      {"a reference before its definition",
       [] { return Replaced(kTwoPoints, R"("$content":[{)", R"("$content":[{"$ref":"2"},{)"); },
       "point 0 is an empty slot"},
      {"an empty slot in the array",
       [&] {
         auto g = line();
         // The null takes index 1 and pushes B to index 2, so the error must name the slot and can
         // give no position.
         g.points.insert(g.points.begin() + 1, nullptr);
         return g.Text();
       },
       "point 1 is an empty slot"},
      {"a point listed twice",
       [&] {
         auto g = line();
         // B is at index 1 and again at index 3; the error names the second listing.
         g.points.push_back(g.points[1]);
         return g.Text();
       },
       "point 3 at (10, 0, 5) is listed twice"},
      {"an empty link slot",
       [&] {
         auto g = line();
         g.points[1]->RoadLinks.push_back(nullptr);
         return g.Text();
       },
       "point 1 at (10, 0, 5) has an empty link slot"},
      {"a point without links",
       [&] {
         auto g = line();
         // The new point becomes index 3. Being in the array is not enough, as nothing links to it
         // and it links to nothing.
         g.Add({30, 0, 5});
         return g.Text();
       },
       "point 3 at (30, 0, 5) has no links"},
      {"a link without its twin",
       [&] {
         auto g = line();
         // B's first link is the one to A. A's link to B stays, so the error names A, whose link
         // is no longer answered, and not B, which lost one.
         g.points[1]->RoadLinks.erase(g.points[1]->RoadLinks.begin());
         return g.Text();
       },
       "point 0 at (0, 0, 5) has a link without its twin"},
      {"a link of zero length",
       [&] {
         auto g = line();
         // C now lies on B, so both links between them have no length. Points are reported in list
         // order, which makes it B's error.
         g.points[2]->Point = g.points[1]->Point;
         return g.Text();
       },
       "point 1 at (10, 0, 5) has a link of zero length"},
      {"LineCount 0",
       [&] {
         auto g = line();
         g.points[2]->LineCount = 0;
         return g.Text();
       },
       "point 2 at (20, 0, 5) has LineCount 0, outside 1..8"},
      {"LineCount 9",
       [&] {
         auto g = line();
         g.points[0]->LineCount = 9;
         return g.Text();
       },
       "point 0 at (0, 0, 5) has LineCount 9, outside 1..8"},
      {"a position that is not a number",
       [&] {
         auto g = line();
         // The error prints nan, so the value has to survive being written to the text and read
         // back before it is refused.
         g.points[1]->Point.y = nan;
         return g.Text();
       },
       "point 1 at (10, nan, 5) holds a number that is not finite"},
      {"a position past the largest float", [&] { return Replaced(line().Text(), R"("x":20.0)", R"("x":1e39)"); },
       "point 2 at (inf, 0, 5) holds a number that is not finite"},
      {"an infinite limit",
       [&] {
         auto g = line();
         // Only a finite limit is accepted, so a point without a limit must hold FLT_MAX. The
         // baker turns an infinite limit into that value.
         g.points[0]->SpeedLimit = inf;
         return g.Text();
       },
       "point 0 at (0, 0, 5) holds a number that is not finite"},
      {"a divider width that is not a number",
       [&] {
         auto g = line();
         // A width belongs to a link, but the error names the point that holds the link, here C.
         g.points[2]->RoadLinks[0]->SpacerLineWidth = nan;
         return g.Text();
       },
       "point 2 at (20, 0, 5) holds a number that is not finite"},
      {"off the sector grid",
       [&] {
         auto g = line();
         // The first x off the grid is refused although the grid is 500 m to each side: the upper
         // edge does not belong to the last sector.
         g.points[2]->Point.x = 500;
         return g.Text();
       },
       "point 2 at (500, 0, 5) lies outside the sector grid"},
      {"a limit of 0",
       [&] {
         auto g = line();
         g.points[1]->SpeedLimit = 0;
         return g.Text();
       },
       "point 1 at (10, 0, 5) has speed limit 0, not positive"},
      {"a negative limit",
       [&] {
         auto g = line();
         g.points[1]->SpeedLimit = -40;
         return g.Text();
       },
       "point 1 at (10, 0, 5) has speed limit -40, not positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Testing::TestWorld world;
    // The list starts with three good points, so a refusal must empty it and not merely add
    // nothing.
    RoadPointList points = line().points;
    EXPECT_FALSE(TrafficManager::ReadMap("SerializedMapForVehicle", c.text(), points, CitySectors()));
    EXPECT_TRUE(points.empty());
    // back() below needs an entry, so the case stops here when nothing was logged. A count of
    // exactly 1 also means that reading ends at the first fault.
    ASSERT_EQ(world.log().Count(LogLevel::Error), 1);
    const std::string& logged = world.log().Entries().back().text;
    EXPECT_NE(logged.find(c.error), std::string::npos) << logged;
    // With a start position of 0, rfind can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(logged.rfind("SerializedMapForVehicle: ", 0), 0u) << logged;
    EXPECT_NE(logged.find("the graph stays empty"), std::string::npos) << logged;
  }
  // The same line, whole, is read.
  Engine::Testing::TestWorld world;
  RoadPointList points;
  // Shows that the refusals above come from the damage done in each case and not from the line
  // itself.
  EXPECT_TRUE(TrafficManager::ReadMap("SerializedMapForVehicle", line().Text(), points, CitySectors()));
  EXPECT_EQ(points.size(), 3u);
}

TEST(RoadMap, LoadingFillsEachGraphAndItsSectorsOrLeavesItEmpty) {
  Graph lanes;
  // The link from B to C is 115 m long, more than the baker leaves unsplit, and still loads: the
  // spacing is the baker's rule and not a condition for reading a map.
  auto a = lanes.Add({-10, 0, 5}), b = lanes.Add({10, 0, 5}), c = lanes.Add({10, 0, 120});
  Graph::Both(a, b);
  Graph::Both(b, c);
  {
    ManagerFixture f;
    f.manager->SerializedMapForVehicle = lanes.Text();
    f.manager->LoadGraphs();
    EXPECT_EQ(f.manager->listRoadPoints.size(), 3u);
    // (-10, 5) is in sector 54, (10, 5) in 55 and (10, 120) in 65.
    ASSERT_EQ(f.manager->sectorToRoadPoints.size(), 3u);
    // Sector numbers run along x first. From 54 to 55 is one sector further in x, and from 55 to
    // 65 is one row of ten further in z.
    EXPECT_EQ(f.manager->sectorToRoadPoints.at(54).size(), 1u);
    EXPECT_EQ(f.manager->sectorToRoadPoints.at(55).front()->Point, Engine::Vector3(10, 0, 5));
    EXPECT_EQ(f.manager->sectorToRoadPoints.at(65).size(), 1u);
    // No sidewalk map: an empty graph, without a word.
    EXPECT_TRUE(f.manager->listPointsSidewalk.empty());
    EXPECT_TRUE(f.manager->sectorToSidewalkPoints.empty());
    EXPECT_EQ(f.world.log().Count(LogLevel::Error), 0);
  }
  {
    ManagerFixture f;
    f.manager->SerializedMapForPedestrian = lanes.Text();
    f.manager->LoadGraphs();
    // Unlike a missing sidewalk map, a missing vehicle map is an error. It does not stop the
    // loading, as the sidewalk graph is still filled.
    EXPECT_TRUE(f.world.log().Contains(LogLevel::Error, "Missing SerializedMapForVehicle"));
    EXPECT_TRUE(f.manager->listRoadPoints.empty());
    EXPECT_TRUE(f.manager->sectorToRoadPoints.empty());
    EXPECT_EQ(f.manager->listPointsSidewalk.size(), 3u);
  }
  {
    ManagerFixture f;
    f.manager->SerializedMapForVehicle = lanes.Text();
    // Only the first LineCount changes, and that is C's: points are nested depth first and write
    // LineCount after their links, so the innermost one comes first in the text. Hence the error
    // names point 2.
    f.manager->SerializedMapForPedestrian = Replaced(lanes.Text(), R"("LineCount":1)", R"("LineCount":12)");
    f.manager->LoadGraphs();
    EXPECT_EQ(f.manager->listRoadPoints.size(), 3u);
    EXPECT_TRUE(f.manager->listPointsSidewalk.empty());
    EXPECT_TRUE(f.manager->sectorToSidewalkPoints.empty());
    EXPECT_EQ(f.world.log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(f.world.log().Contains("SerializedMapForPedestrian: point 2 at (10, 0, 120) has LineCount 12"));
  }
  {
    // A list made in code takes the place of the text, and is checked the same way.
    ManagerFixture f;
    f.manager->useRoadPointsList = true;
    f.manager->roadPointsList = lanes.points;
    // This is not JSON, so the lane graph could not be filled if the text were read in spite of
    // the list.
    f.manager->SerializedMapForVehicle = "not read";
    f.manager->usePedestrainPointsList = true;
    // A links to B, which this list leaves out, so the list is refused. The error gives the name
    // of the list in place of the map text's.
    f.manager->PedestrainPointsList = {a};
    f.manager->LoadGraphs();
    // Shared pointers compare by address, so the graph must hold the very points of the list and
    // not copies.
    EXPECT_EQ(f.manager->listRoadPoints, lanes.points);
    EXPECT_TRUE(f.manager->listPointsSidewalk.empty());
    EXPECT_TRUE(
        f.world.log().Contains("PedestrainPointsList: point 0 at (-10, 0, 5) links to a point that the map "
                               "does not list"));
  }
}
