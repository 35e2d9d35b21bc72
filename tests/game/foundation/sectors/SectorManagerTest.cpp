/*
 * Exercises the manager that divides the ground into numbered sectors and keeps the block around
 * the main camera active. Each test builds a fresh world and a Grid in it, moves the viewer, lets
 * fixed steps pass and then reads the sector lists the manager last worked out. Moving the viewer
 * alone changes nothing: the lists follow at the manager's next periodic update, so time must run
 * between a move and its check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/foundation/sectors/SectorManager.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::SectorManager;

namespace {

// Counts error entries whose whole text matches. The log keeps growing within a world, so callers
// compare the count before and after a call.
std::size_t Errors(TestWorld& tw, std::string_view text) {
  const auto& e = tw.log().Entries();
  return static_cast<std::size_t>(std::count_if(
      e.begin(), e.end(), [&](const LogEntry& l) { return l.level == LogLevel::Error && l.text == text; }));
}

// Drops the order for comparison, but also duplicates, so tests that care about repeats check the
// list's size as well.
std::set<int> AsSet(std::span<const int> s) { return {s.begin(), s.end()}; }

// A manager at the origin with the default grid, watching a main camera that the test moves.
struct Grid {
  explicit Grid(TestWorld& tw, Vector3 viewerAt = {50, 0, 50}, bool debug = true) {
    viewer = GameObject::Create("Viewer");
    viewer->SetTag("MainCamera");
    viewer->AddComponent<Camera>();
    viewer->transform()->SetPosition(viewerAt);
    // Activation is held back so that IsDebug is set before the manager becomes active. The tagged
    // camera already exists by then.
    tw.world().SuspendActivation();
    manager = GameObject::Create("SectorManager")->AddComponent<SectorManager>();
    manager->IsDebug = debug;
    tw.world().ResumeActivation();
  }
  void MoveViewer(Vector3 to) { viewer->transform()->SetPosition(to); }
  GameObject* viewer = nullptr;
  SectorManager* manager = nullptr;
};

}  // namespace

TEST(SectorManager, SectorIndicesAtTheCornersAndEdgesOfTheGrid) {
  TestWorld tw;
  Grid g(tw);
  struct Case {
    Vector3 position;
    int sector;
    bool logged;
  };
  // The grid has 10 by 10 sectors of 100 units and spans -500 to 500 on x and z; height is
  // ignored. The x column gives the units and the z row the tens: (50, 50) lies in column 5, row
  // 5, so sector 55. The upper border of 500 belongs to no sector but is not logged, while 501 is.
  const Case cases[] = {
      {{-500, 7, -500}, 0, false}, {{499, -3, 499}, 99, false},  {{50, 0, 50}, 55, false}, {{-401, 0, -500}, 0, false},
      {{-400, 0, -500}, 1, false}, {{-500, 0, -400}, 10, false}, {{500, 0, 0}, -1, false}, {{0, 0, 500}, -1, false},
      {{501, 0, 0}, -1, true},     {{0, 0, -500.5f}, -1, true},
  };
  for (const Case& c : cases) {
    const std::size_t before = Errors(tw, "Out of sector net");
    EXPECT_EQ(g.manager->GetSector(c.position), c.sector) << c.position.x << "," << c.position.z;
    EXPECT_EQ(Errors(tw, "Out of sector net") - before, c.logged ? 1u : 0u) << c.position.x << "," << c.position.z;
  }
  // Positions count relative to the manager: with it at 1000, the point 500 is the grid's lower
  // corner.
  g.manager->transform()->SetPosition({1000, 0, 1000});
  EXPECT_EQ(g.manager->GetSector({500, 0, 500}), 0);
}

TEST(SectorManager, AroundSectorsInTheirOrderInsideOnEdgesAndInCorners) {
  TestWorld tw;
  Grid g(tw);
  using V = std::vector<int>;
  // Neighbours come column by column with rising x, and by rising z within a column; the sector
  // itself is last. Sector 0 has no lower neighbours, which leaves 10, 1, 11 and then 0.
  EXPECT_EQ(g.manager->GetAroundSectors(0), (V{10, 1, 11, 0}));
  EXPECT_EQ(g.manager->GetAroundSectors(55), (V{44, 54, 64, 45, 65, 46, 56, 66, 55}));
  EXPECT_EQ(g.manager->GetAroundSectors(5).size(), 6u);
  EXPECT_EQ(g.manager->GetAroundSectors(99), (V{88, 98, 89, 99}));
  EXPECT_TRUE(g.manager->GetAroundSectors(100).empty());
  EXPECT_TRUE(g.manager->GetAroundSectors(-1).empty());
  // Nine columns and nine rows apart: the root of 81 + 81.
  EXPECT_FLOAT_EQ(g.manager->DistanceInSectors(0, 99), std::sqrt(162.0f));
  EXPECT_FLOAT_EQ(g.manager->DistanceInSectors(55, 56), 1);
}

TEST(SectorManager, StartsOnTheViewersBlockWithoutAnEventAndListsTheViewerTwice) {
  TestWorld tw;
  Grid g(tw);
  EXPECT_EQ(g.manager->ViewerSector(), 55);
  EXPECT_EQ(AsSet(g.manager->ActiveSectors()), (std::set<int>{44, 45, 46, 54, 55, 56, 64, 65, 66}));
  EXPECT_TRUE(g.manager->DebugActiveSectors().empty());
  const std::vector<int> all = g.manager->GetAllActiveSectors();
  // Nine sectors of the block, then the viewer's own sector 55 once more at the end.
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all.back(), 55);
  std::vector<int> appended{7};
  // Appends without clearing: the 7 that was there stays in front of the ten new entries.
  g.manager->GetAllActiveSectorsNonAlloc(appended);
  EXPECT_EQ(appended.size(), 11u);
  EXPECT_EQ(appended.front(), 7);
  EXPECT_TRUE(g.manager->IsInActiveSector({-50, 0, -50}));
  EXPECT_FALSE(g.manager->IsInActiveSector({-250, 0, 50}));
  EXPECT_EQ(&SectorManager::Instance(), g.manager);
}

namespace {
// Moves the viewer each fixed step at a steady velocity until its sector changes (or 60 s pass).
void WalkUntilTheSectorChanges(TestWorld& tw, Grid& g, Vector3 velocity) {
  const int from = g.manager->ViewerSector();
  // ViewerSector moves on only when the manager updates, so the viewer may be well past the border
  // when the loop ends. Reaching the step limit ends it silently, so callers check the sector
  // themselves.
  for (int i = 0; i < 3600 && g.manager->ViewerSector() == from; ++i) {
    g.MoveViewer(g.viewer->transform()->Position() + velocity / 60.0f);
    tw.Frames(1);
  }
}
}  // namespace

TEST(SectorManager, WalkingIntoTheNextSectorActivatesAColumnAndDeactivatesOne) {
  TestWorld tw;
  Grid g(tw, {90, 0, 50});
  tw.Seconds(0.1f);  // the first update runs on the first fixed step: nothing moved
  EXPECT_TRUE(g.manager->DebugActiveSectors().empty());
  WalkUntilTheSectorChanges(tw, g, {5, 0, 0});
  EXPECT_EQ(g.manager->ViewerSector(), 56);
  EXPECT_EQ(AsSet(g.manager->DebugActiveSectors()), (std::set<int>{47, 57, 67}));
  EXPECT_EQ(AsSet(g.manager->DebugDeactiveSectors()), (std::set<int>{44, 54, 64}));
  EXPECT_EQ(g.manager->ActiveSectors().size(), 9u);
  EXPECT_FALSE(g.manager->IsExtraSectors());
  EXPECT_NEAR(g.manager->UpdatePeriod(), 1, 0.01f);  // 2 / (1 + 5 x 0.2)
}

TEST(SectorManager, AFastViewerGetsTheBlockAheadAndAShorterPeriod) {
  struct Run {
    Vector3 velocity;
    std::size_t active;
  };
  // Two 3 by 3 blocks overlap. One column apart they share six sectors, 18 - 6 = 12; one column
  // and one row apart they share four, 18 - 4 = 14.
  for (const Run& run : {Run{{20, 0, 0}, 12u}, Run{{15, 0, 15}, 14u}}) {
    TestWorld tw;
    Grid g(tw, {90, 0, 90});
    tw.Seconds(0.1f);
    EXPECT_FLOAT_EQ(g.manager->UpdatePeriod(), 2);
    WalkUntilTheSectorChanges(tw, g, run.velocity);
    EXPECT_NE(g.manager->ViewerSector(), 55);
    EXPECT_TRUE(g.manager->IsExtraSectors());
    EXPECT_EQ(g.manager->ActiveSectors().size(), run.active) << run.velocity.x << "," << run.velocity.z;
    EXPECT_FLOAT_EQ(g.manager->DynamicSectorSize(), 200);
    EXPECT_LT(g.manager->UpdatePeriod(), 0.6f);
    // Slowing down keeps the extra block until the next sector change.
    WalkUntilTheSectorChanges(tw, g, {0, 0, 0.1f});
    // At 0.1 units a second the walk above covers 6 units, too few to leave the sector, so it ends
    // by its step limit. Standing still for longer than the 2 second period then gives an update
    // at zero speed.
    tw.Seconds(3);
    EXPECT_FALSE(g.manager->IsExtraSectors());
    EXPECT_EQ(g.manager->ActiveSectors().size(), run.active);
  }
}

TEST(SectorManager, UpdatesInOneSectorFireNothingAndAViewerOffTheGridDeactivatesAll) {
  TestWorld tw;
  Grid g(tw);
  tw.Seconds(0.1f);
  g.MoveViewer({60, 0, 60});
  // Longer than the 2 second period of a resting viewer, so an update surely falls within the
  // wait.
  tw.Seconds(2.5f);
  g.MoveViewer({70, 0, 20});
  tw.Seconds(2.5f);
  EXPECT_TRUE(g.manager->DebugActiveSectors().empty());
  EXPECT_TRUE(g.manager->DebugDeactiveSectors().empty());

  g.MoveViewer({900, 0, 50});
  tw.Seconds(2.5f);
  EXPECT_EQ(g.manager->ViewerSector(), -1);
  EXPECT_TRUE(g.manager->ActiveSectors().empty());
  EXPECT_EQ(g.manager->DebugDeactiveSectors().size(), 9u);
  // Outside, every position outside the grid counts as active.
  EXPECT_TRUE(g.manager->IsInActiveSector({2000, 0, 0}));
  EXPECT_FALSE(g.manager->IsInActiveSector({50, 0, 50}));
}

TEST(SectorManager, ASecondManagerStaysIdleAndNoneThrowsTheFixedText) {
  {
    TestWorld tw;
    Grid first(tw);
    auto* second = GameObject::Create("Second")->AddComponent<SectorManager>();
    EXPECT_EQ(&SectorManager::Instance(), first.manager);
    EXPECT_TRUE(second->ActiveSectors().empty());
  }
  // The first world is gone with its block, and this one has no manager, so Instance has nothing
  // to return.
  TestWorld tw;
  try {
    SectorManager::Instance();
    FAIL() << "no throw";
  } catch (const NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "SectorManager is not initialized");
  }
}
