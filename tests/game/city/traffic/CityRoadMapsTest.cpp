// The baked maps of the demo city, as the game loads them: sound graphs on the city's roads and
// sidewalks, indexed by sector.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <unordered_set>

#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "tests/game/city/traffic/TrafficGraphs.h"

using namespace TrafficTests;
using Engine::LogLevel;
using Engine::Vector3;
using Game::GlobalComponent::SectorManager;
using Game::Traffic::SectorPoints;
using Game::Traffic::TrafficManager;

namespace {

// Loads both baked maps into a fresh manager for each test and keeps the texts, so that a test can
// compare them with what the manager holds.
class CityRoadMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    vehicleText = TrafficManager::BakedMapText("SerializedMapForVehicle");
    pedestrianText = TrafficManager::BakedMapText("SerializedMapForPedestrian");
    // A fatal failure here makes gtest skip the test body, so the byte-for-byte test can
    // dereference both texts without a check of its own.
    ASSERT_TRUE(vehicleText && pedestrianText);
    f.manager->SerializedMapForVehicle = vehicleText;
    f.manager->SerializedMapForPedestrian = pedestrianText;
    f.manager->LoadGraphs();
    ASSERT_EQ(f.world.log().Count(LogLevel::Error), 0);
  }

  // Every invariant of a baked graph, and its sector index.
  void ExpectSoundGraph(const RoadPointList& points, const SectorPoints& sectors) const {
    // points[0] is used below, so an empty list must stop here. ASSERT leaves only this method;
    // the calling test still goes on.
    ASSERT_FALSE(points.empty());
    std::unordered_set<const RoadPoint*> listed;
    for (const auto& p : points) listed.insert(p.get());
    std::size_t indexed = 0;
    for (const auto& [sector, inSector] : sectors) {
      indexed += inSector.size();
      for (const auto& p : inSector) EXPECT_EQ(TrafficManager::SectorOf(*f.sectors, p->Point), sector);
    }
    // Each entry was just checked to sit under the sector of its own position. A point simply left
    // out of the index makes the total too small.
    EXPECT_EQ(indexed, points.size());
    for (const auto& p : points) {
      ASSERT_FALSE(p->RoadLinks.empty());
      EXPECT_GE(TrafficManager::SectorOf(*f.sectors, p->Point), 0);
      for (std::size_t i = 0; i < p->RoadLinks.size(); ++i) {
        const auto q = TargetOf(*p, i);
        // Targets are compared by address, so a link to an equal copy outside the list fails.
        // Stopping here also keeps a null target from being dereferenced below.
        ASSERT_TRUE(q && listed.contains(q.get()));
        EXPECT_NE(q->FirstLinkTo(*p), nullptr) << "no twin";
        const float length = Vector3::Distance(p->Point, q->Point);
        EXPECT_LE(length, TrafficManager::NodesMaxDistance);
        EXPECT_GT(length, 1.0f);
      }
    }
    // One piece: every point is reached from the first.
    std::unordered_set<const RoadPoint*> reached{points[0].get()};
    // The walk keeps its own stack. As the links were checked to have twins, reaching every point
    // from the first means that every point can reach every other.
    std::vector<const RoadPoint*> open{points[0].get()};
    while (!open.empty()) {
      const RoadPoint* p = open.back();
      open.pop_back();
      for (const auto& l : p->RoadLinks) {
        const auto q = l->Link.lock();
        // insert reports true only on the first visit, so each point is pushed once and the loop
        // ends although twin links form cycles.
        if (reached.insert(q.get()).second) open.push_back(q.get());
      }
    }
    EXPECT_EQ(reached.size(), points.size());
  }

  ManagerFixture f;
  std::optional<std::string> vehicleText, pedestrianText;
};

}  // namespace

TEST_F(CityRoadMaps, BothMapsReadBackByteForByte) {
  EXPECT_EQ(Game::GlobalComponent::SolvaneSerializier::JSONSerialize(f.manager->listRoadPoints), *vehicleText);
  EXPECT_EQ(Game::GlobalComponent::SolvaneSerializier::JSONSerialize(f.manager->listPointsSidewalk), *pedestrianText);
}

TEST_F(CityRoadMaps, LaneGraphIsSoundAndFollowsTheRoads) {
  ExpectSoundGraph(f.manager->listRoadPoints, f.manager->sectorToRoadPoints);
  const auto city = Content::City::LoadCity();
  // FLT_MAX means no limit. The baker gives it to the points it adds when it splits a long link,
  // so it must pass beside the roads' own limits.
  std::set<float> limits{FLT_MAX};
  for (const auto& r : city.roads) limits.insert(r.limitKmh);
  for (const auto& p : f.manager->listRoadPoints) {
    // On a road's centre line, with half its lanes on each side.
    bool onRoad = false;
    for (const auto& r : city.roads) {
      // Road ends are 2D, and their y is compared with the point's z. The range test needs from to
      // be the smaller end, and the exact == lets no rounding off the centre line pass.
      const bool on = r.NorthSouth() ? p->Point.x == r.from.x && p->Point.z >= r.from.y && p->Point.z <= r.to.y
                                     : p->Point.z == r.from.y && p->Point.x >= r.from.x && p->Point.x <= r.to.x;
      // LineCount is for one direction: 2 fits a road of 4 lanes (2 * 2 <= 4) but not one of 3.
      // Where roads cross, one that fits is enough.
      if (on && p->LineCount * 2 <= r.lanes) onRoad = true;
    }
    EXPECT_TRUE(onRoad) << p->Point.x << " " << p->Point.z;
    EXPECT_TRUE(limits.contains(p->SpeedLimit)) << p->SpeedLimit;
    EXPECT_TRUE(p->Point.y == 0 || p->RoadLinks.size() == 2) << "a junction on a bridge";
  }
}

TEST_F(CityRoadMaps, SidewalkGraphIsSoundAndClearOfBuildings) {
  ExpectSoundGraph(f.manager->listPointsSidewalk, f.manager->sectorToSidewalkPoints);
  const auto city = Content::City::LoadCity();
  const auto layout = Content::City::MakeLayout(city);
  for (const auto& p : f.manager->listPointsSidewalk) {
    EXPECT_EQ(p->SpeedLimit, FLT_MAX);
    for (const auto& l : p->RoadLinks) {
      const Vector3 q = l->Link.lock()->Point;
      // Sampled every half metre: no walk passes through a building.
      const int steps = static_cast<int>(Vector3::Distance(p->Point, q) * 2) + 1;
      // A link of 3.2 m gives 7 steps of about 0.46 m. The + 1 keeps the divisor above 0, and s
      // runs up to steps itself so that both ends are sampled.
      for (int s = 0; s <= steps; ++s) {
        const Vector3 at = Vector3::Lerp(p->Point, q, static_cast<float>(s) / static_cast<float>(steps));
        for (const auto& b : layout.buildings)
          ASSERT_FALSE(b.footprint.Contains(at.x, at.z)) << b.name << " at " << at.x << " " << at.z;
      }
    }
  }
}

// The sector manager as the game scene places it, at the origin with its own settings, numbers
// the city's sectors as the city does.
TEST(CitySectors, TheSectorManagersGridIsTheCitys) {
  const auto city = Content::City::LoadCity();
  Engine::Testing::TestWorld world;
  const SectorManager& sectors = CitySectors();
  EXPECT_EQ(city.sectorSize, sectors.SectorSize);
  EXPECT_EQ(city.sectorsPerSide, sectors.SectorLineCount);
  // The loops run past the grid on all four sides, since x = 500 is already outside it, so the two
  // numberings must also agree on positions that have no sector.
  for (float x = -520; x <= 520; x += 13)
    for (float z = -520; z <= 520; z += 17)
      EXPECT_EQ(TrafficManager::SectorOf(sectors, {x, 0, z}), city.SectorOf(x, z)) << x << " " << z;
}
