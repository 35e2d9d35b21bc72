/*
 * Runs the static NavMesh queries on the baked yard and compares the answers with distances worked
 * out from its blocks. A Yard bakes the mesh as it is built, so a test can query at once. Expected
 * positions allow for one 0.3 m cell, because the bake works in whole cells: a radius of 0.35 m
 * takes two of them and keeps the mesh 0.6 m off walls. Area costs and masks decide which ground a
 * path prefers or may use.
 */
#include <gtest/gtest.h>

#include "tests/engine/navigation/Yard.h"

using namespace Engine;
using NavTest::Yard;

namespace {

// How far walkable ground stays from walls: the bake's agent radius (0.35 m) in whole 0.3 m cells.
constexpr float kKeepOff = 0.6f;

}  // namespace

TEST(NavMeshQueries, TheYardBakesAtLoadWithTheBuiltInAndProjectAreas) {
  Yard y;
  ASSERT_TRUE(y.Nav().HasMesh()) << y.LogText();
  EXPECT_GT(y.Nav().PolygonCount(), 10);
  EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
  EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
  EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
  // Project areas take the indices after the three built-in ones, in the order of the bake file.
  // Reordering that file therefore changes the mask bit of each area.
  EXPECT_EQ(NavMesh::GetAreaFromName("Road"), 3);
  EXPECT_EQ(NavMesh::GetAreaFromName("Water"), 4);
  EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
  EXPECT_EQ(NavMesh::GetAreaName(4), "Water");
  EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(4), 4);
  EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(0), 1);
  EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(2), 2);
  NavMesh::SetAreaCost(3, 7);
  EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(3), 7);
  // Refused costs must leave the 7 in place. NaN compares false with everything, so a check
  // written as cost < 1 alone would let it through.
  for (float bad : {0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) NavMesh::SetAreaCost(3, bad);
  EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(3), 7);
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Error, "a cost is at least 1"));
}

TEST(NavMeshQueries, SamplePositionFindsTheBoxTopAndTheGroundBesideAWall) {
  Yard y;
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({12, 1.3f, 12}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 1, 0.25f);
  EXPECT_NEAR(hit.position.x, 12, 0.3f);
  EXPECT_EQ(hit.mask, 1 << 0);
  // Inside the wall: the nearest walkable point is on the ground at the wall's side, one agent radius off.
  ASSERT_TRUE(NavMesh::SamplePosition({0.2f, 1.0f, 3}, hit, 3, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0, 0.25f);
  // The wall's side is at 0.5 and the mesh starts 0.6 further out, at 1.1; one cell either way
  // gives 0.8 to 1.4. The sign of x is left open.
  EXPECT_GE(std::abs(hit.position.x), 0.5f + kKeepOff - 0.3f);
  EXPECT_LE(std::abs(hit.position.x), 0.5f + kKeepOff + 0.3f);
  EXPECT_NEAR(hit.position.z, 3, 0.3f);
  // The distance is measured in 3D from the point asked for, height included: from (0.2, 1, 3) to
  // about (1.1, 0, 3) it is roughly 1.35 m.
  EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, {0.2f, 1.0f, 3}), 1e-4f);
  // Too far from anything, or with no area of the mask around, nothing is found.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 30, 0}, hit, 5, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, 1 << NavMesh::GetAreaFromName("Water")));
}

TEST(NavMeshQueries, APathAroundTheWallIsCompleteAndOneIntoTheClosedRoomIsPartial) {
  Yard y;
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners().size(), 3u);
  EXPECT_NEAR(path.corners().front().x, -5, 0.1f);
  EXPECT_NEAR(path.corners().back().x, 5, 0.1f);
  // Round one end of the wall, which reaches to |z| = 10.
  float farthest = 0;
  for (Vector3 c : path.corners()) farthest = std::max(farthest, std::abs(c.z));
  EXPECT_GT(farthest, 10);
  // Each half of the way runs from 5 m beside the wall to its end 10 m along, at least sqrt(25 +
  // 100) = 11.2 m, so 20 m is a loose lower limit.
  EXPECT_GT(path.Length(), 20);

  // The call succeeds even though the target cannot be reached; only the status tells a partial
  // path from a complete one.
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {-12, 0, 12}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
  // It ends outside the room, short of the target.
  EXPECT_GT(Vector3::Distance(path.corners().back(), {-12, 0, 12}), 2.5f);
}

TEST(NavMeshQueries, RaycastStopsAtTheWallAndPassesInTheOpen) {
  Yard y;
  NavMeshHit hit;
  // True means that something stopped the ray. It ends where the mesh ends, at x = -1.1, not at
  // the wall's face, so the distance is 5 - 1.1 = 3.9.
  EXPECT_TRUE(NavMesh::Raycast({-5, 0, 0}, {5, 0, 0}, hit, NavMesh::AllAreas));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, -0.5f - kKeepOff, 0.3f);
  EXPECT_NEAR(hit.distance, 5 - 0.5f - kKeepOff, 0.3f);
  EXPECT_NEAR(std::abs(hit.normal.x), 1, 0.05f);
  // At z = 15 the ray passes the wall's end at z = 10. Unblocked, it returns false and still gives
  // the end point as the position.
  EXPECT_FALSE(NavMesh::Raycast({-5, 0, 15}, {5, 0, 15}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 5, 0.05f);

  ASSERT_TRUE(NavMesh::FindClosestEdge({-2, 0, 0}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, -0.5f - kKeepOff, 0.3f);
  EXPECT_NEAR(hit.distance, 2 - 0.5f - kKeepOff, 0.3f);
}

TEST(NavMeshQueries, AHighWaterCostSendsThePathRoundThePond) {
  Yard y;
  const int water = NavMesh::GetAreaFromName("Water");
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({-6, 0, -16}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_EQ(hit.mask, 1 << water);
  NavMeshPath through, round;
  NavMesh::SetAreaCost(water, 1);
  ASSERT_TRUE(NavMesh::CalculatePath({-12, 0, -16}, {0, 0, -16}, NavMesh::AllAreas, through));
  EXPECT_EQ(through.status(), NavMeshPathStatus::PathComplete);
  EXPECT_NEAR(through.Length(), 12, 0.5f);
  // At cost 50 the 4 m of water weigh 200, while going round the north end is only about 15.3 m:
  // two diagonals of 5.7 and 4 along the top.
  NavMesh::SetAreaCost(water, 50);
  ASSERT_TRUE(NavMesh::CalculatePath({-12, 0, -16}, {0, 0, -16}, NavMesh::AllAreas, round));
  EXPECT_EQ(round.status(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(round.Length(), 14);
  // Without water in the mask, the pond is no way at all.
  NavMesh::SetAreaCost(water, 1);
  NavMeshPath dry;
  // The cost is back at 1, so only the missing mask bit can cause the detour here.
  ASSERT_TRUE(NavMesh::CalculatePath({-12, 0, -16}, {0, 0, -16}, NavMesh::AllAreas & ~(1 << water), dry));
  EXPECT_GT(dry.Length(), 14);
}
