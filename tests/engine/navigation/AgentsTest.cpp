/*
 * Checks how navmesh agents plan, walk, stop and leave the mesh, and how carving obstacles change
 * the paths they get. Each test builds a Yard first, then adds agents or obstacles to its world
 * and steps frames. An agent is given a frame to join the mesh before it is sent anywhere, and
 * carving tests run a frame and then FinishCarving before they query the mesh. Results are read
 * back from the agent's path, its remaining distance and its transform.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "tests/engine/navigation/Yard.h"

using namespace Engine;
using NavTest::Yard;

namespace {

NavMeshAgent* MakeAgent(Vector3 at, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create("Agent", parent);
  // The object is placed before the agent is added, so the component is enabled where it is to
  // stand. Radius, height and whatever a test sets later come after that first enable.
  go->transform()->SetPosition(at);
  auto* a = go->AddComponent<NavMeshAgent>();
  a->radius = 0.4f;
  a->height = 1.8f;
  return a;
}

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(NavMeshAgents, AnAgentReachesItsDestinationWithinTheStoppingDistanceAndStops) {
  Yard y;
  NavMeshAgent* a = MakeAgent({3, 0, -6});
  a->stoppingDistance = 1;
  y.tw.Frames(1);
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_NEAR(a->destination().x, 16, 0.1f);
  float last = a->remainingDistance();
  // The distance runs to the destination itself, 16 - 3 = 13, and does not subtract the stopping
  // distance.
  EXPECT_NEAR(last, 13, 0.2f);
  int rises = 0;
  // Eight seconds at 60 frames each. The path is straight, so the distance left may never grow
  // beyond rounding noise.
  for (int i = 0; i < 60 * 8; ++i) {
    y.tw.Frames(1);
    float now = a->remainingDistance();
    if (now > last + 1e-3f) ++rises;
    last = now;
  }
  EXPECT_EQ(rises, 0);
  const Vector3 at = a->transform()->Position();
  EXPECT_LE(Flat(at, {16, 0, -6}), 1.1f);
  // With a stopping distance of 1 it must end about 1 short: no more than 1.1 away and no closer
  // than 0.8.
  EXPECT_GE(Flat(at, {16, 0, -6}), 0.8f);
  EXPECT_NEAR(a->velocity().Magnitude(), 0, 1e-3f);
  // It faces the way it went.
  EXPECT_GT(a->transform()->Forward().x, 0.9f);
  y.tw.Seconds(1);
  EXPECT_LE(Flat(a->transform()->Position(), at), 1e-3f);
}

TEST(NavMeshAgents, StoppedAgentsKeepTheirPathAndResetOnesLoseIt) {
  Yard y;
  NavMeshAgent* a = MakeAgent({3, 0, -6});
  y.tw.Frames(1);
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  y.tw.Seconds(0.5f);
  a->SetIsStopped(true);
  EXPECT_TRUE(a->isStopped());
  // The agent gets 1.5 s to come to rest, so that the next half second measures standing still and
  // not braking.
  y.tw.Seconds(1.5f);
  const Vector3 held = a->transform()->Position();
  y.tw.Seconds(0.5f);
  EXPECT_LE(Flat(a->transform()->Position(), held), 0.01f);
  EXPECT_TRUE(a->hasPath());
  a->SetIsStopped(false);
  y.tw.Seconds(0.5f);
  EXPECT_GT(a->transform()->Position().x, held.x + 0.3f);
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_FLOAT_EQ(a->remainingDistance(), 0);
}

TEST(NavMeshAgents, EnabledAndActivityPutTheAgentOnAndOffTheMesh) {
  Yard y;
  NavMeshAgent* a = MakeAgent({3, 0, -6});
  y.tw.Frames(1);
  EXPECT_TRUE(a->isOnNavMesh());
  // Leaving the mesh shows at once, with no frame between; after enabling again the test runs a
  // frame first.
  a->SetEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({10, 0, -6}));
  a->SetEnabled(true);
  y.tw.Frames(1);
  EXPECT_TRUE(a->isOnNavMesh());
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isOnNavMesh());
  a->gameObject()->SetActive(true);
  y.tw.Frames(1);
  EXPECT_TRUE(a->isOnNavMesh());
  // Far above the yard there is no mesh to stand on.
  NavMeshAgent* high = MakeAgent({0, 40, 0});
  y.tw.Frames(1);
  EXPECT_FALSE(high->isOnNavMesh());
  EXPECT_TRUE(high->Warp({5, 0, 5}));
  EXPECT_TRUE(high->isOnNavMesh());
  EXPECT_NEAR(high->transform()->Position().y, 0, 0.25f);
}

TEST(NavMeshAgents, AnAgentCarriedByAMovingParentFollowsIt) {
  Yard y;
  GameObject* car = GameObject::Create("Car");
  car->transform()->SetPosition({3, 0, -6});
  NavMeshAgent* a = MakeAgent({3, 0, -6}, car->transform());
  y.tw.Frames(1);
  ASSERT_TRUE(a->isOnNavMesh());
  for (int i = 0; i < 120; ++i) {
    // 120 steps of 4/60 add 8 to the start of 3, giving 11, and leave 5 to the destination at 16.
    car->transform()->Translate({4.0f / 60, 0, 0}, Space::World);
    y.tw.Frames(1);
  }
  EXPECT_NEAR(a->transform()->Position().x, 11, 0.05f);
  EXPECT_NEAR(a->nextPosition().x, 11, 0.05f);
  EXPECT_TRUE(a->isOnNavMesh());
  // It plans from where it was carried to.
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  EXPECT_NEAR(a->remainingDistance(), 5, 0.2f);
}

TEST(NavMeshAgents, WithoutUpdatePositionTheAgentOnlySteers) {
  Yard y;
  NavMeshAgent* a = MakeAgent({-5, 0, 0});
  a->updatePosition = false;
  a->updateRotation = false;
  y.tw.Frames(1);
  ASSERT_TRUE(a->SetDestination({5, 0, 0}));
  y.tw.Seconds(0.5f);
  // The transform stays; the agent wants to go round the wall's end.
  EXPECT_NEAR(a->transform()->Position().x, -5, 1e-4f);
  EXPECT_GT(a->desiredVelocity().Magnitude(), 1);
  // The wall may be rounded at either end, so only the size of z counts.
  EXPECT_GT(std::abs(a->steeringTarget().z), 9.5f);
  // Something else moves it: the plan follows.
  a->transform()->SetPosition({-5, 0, 8});
  y.tw.Frames(1);
  EXPECT_NEAR(a->nextPosition().z, 8, 0.2f);
  EXPECT_TRUE(a->hasPath());
}

TEST(NavMeshAgents, MoveSlidesAlongWallsAndRaycastStopsAtThem) {
  Yard y;
  NavMeshAgent* a = MakeAgent({-3, 0, 0});
  y.tw.Frames(1);
  a->Move({5, 0, 0});
  // Unhindered the move would end at x 2; the wall stops it near -0.9.
  EXPECT_NEAR(a->transform()->Position().x, -0.9f, 0.35f);
  NavMeshHit hit;
  EXPECT_TRUE(a->Raycast({5, 0, 0}, hit));
  EXPECT_LT(hit.distance, 0.5f);
  EXPECT_FALSE(a->Raycast({-3, 0, 5}, hit));
}

TEST(NavMeshAgents, SamplePathPositionReportsTheWaterEdge) {
  Yard y;
  const int water = NavMesh::GetAreaFromName("Water");
  // The distances below need the path to run straight through the water; a high cost could make a
  // way round cheaper.
  NavMesh::SetAreaCost(water, 1);
  NavMeshAgent* a = MakeAgent({-12, 0, -16});
  y.tw.Frames(1);
  ASSERT_TRUE(a->SetDestination({0, 0, -16}));
  NavMeshHit hit;
  // The mask clears the water bit, so the search stops where the path enters water: from -12 to -8
  // is 4 along.
  EXPECT_TRUE(a->SamplePathPosition(NavMesh::AllAreas & ~(1 << water), 20, hit));
  EXPECT_EQ(hit.mask, 1 << water);
  EXPECT_NEAR(hit.position.x, -8, 0.45f);
  EXPECT_NEAR(hit.distance, 4, 0.45f);
  // Short of the water: nothing met, and the point is the distance along.
  EXPECT_FALSE(a->SamplePathPosition(NavMesh::AllAreas & ~(1 << water), 2, hit));
  EXPECT_NEAR(hit.distance, 2, 1e-4f);
  EXPECT_NEAR(hit.position.x, -10, 0.1f);
  EXPECT_EQ(hit.mask, 1 << 0);
  // Water is in the mask: the path never leaves it.
  EXPECT_FALSE(a->SamplePathPosition(NavMesh::AllAreas, 20, hit));
}

TEST(NavMeshAgents, ACarvingBoxOnThePathSendsTheNextPathRoundAndItsRemovalRestoresIt) {
  Yard y;
  NavMeshAgent* a = MakeAgent({3, 0, -6});
  y.tw.Frames(1);
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  const float straight = a->remainingDistance();
  EXPECT_NEAR(straight, 13, 0.2f);
  a->ResetPath();

  GameObject* block = GameObject::Create("Parked");
  block->transform()->SetPosition({9.5f, 0.5f, -6});
  auto* o = block->AddComponent<NavMeshObstacle>();
  o->shape = NavMeshObstacleShape::Box;
  // Centred on z -6 and 8 long, the box spans z -10 to -2, so a way past must stray at least 4
  // from the straight line. That makes the route over 15 units instead of 13.
  o->size = {1, 1, 8};
  o->carving = true;
  o->carveOnlyStationary = false;
  y.tw.Frames(1);
  y.Nav().FinishCarving();
  EXPECT_TRUE(o->IsCarving());
  EXPECT_TRUE(y.Nav().CarvingUpToDate());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({9.5f, 0, -6}, hit, 0.3f, NavMesh::AllAreas));
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(a->remainingDistance(), straight + 1.5f);
  float farthest = 0;
  // The path is kept in a variable so that the corners stay valid while the loop reads them.
  const NavMeshPath path = a->path();
  for (Vector3 c : path.corners()) farthest = std::max(farthest, std::abs(c.z + 6));
  EXPECT_GT(farthest, 4);

  Destroy(block);
  y.tw.Frames(1);
  y.Nav().FinishCarving();
  ASSERT_TRUE(a->SetDestination({16, 0, -6}));
  EXPECT_NEAR(a->remainingDistance(), straight, 0.3f);
}

TEST(NavMeshAgents, AStationaryOnlyObstacleCarvesOnceItStandsStill) {
  Yard y;
  GameObject* block = GameObject::Create("Crate");
  block->transform()->SetPosition({9.5f, 0.5f, -6});
  auto* o = block->AddComponent<NavMeshObstacle>();
  o->size = {2, 1, 2};
  o->carving = true;
  o->carveOnlyStationary = true;
  o->carvingTimeToStationary = 0.5f;
  for (int i = 0; i < 30; ++i) {
    // Each frame moves the crate a little, so its 0.5 s of standing still keeps starting over; the
    // 0.6 s rest after the loop is then enough.
    block->transform()->Translate({0.02f, 0, 0}, Space::World);
    y.tw.Frames(1);
    EXPECT_FALSE(o->IsCarving()) << i;
  }
  y.tw.Seconds(0.6f);
  EXPECT_TRUE(o->IsCarving());
  // Moving again lifts the hole.
  block->transform()->Translate({1, 0, 0}, Space::World);
  y.tw.Frames(1);
  EXPECT_FALSE(o->IsCarving());
}

TEST(NavMeshAgents, ABoxObstacleCarvesTurnedWithItsObject) {
  Yard y;
  const Vector3 centre{9.5f, 0.5f, -6};
  GameObject* block = GameObject::Create("Turned");
  block->transform()->SetPosition(centre);
  block->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  auto* o = block->AddComponent<NavMeshObstacle>();
  o->size = {1, 1, 8};  // long along its own forward
  o->carving = true;
  o->carveOnlyStationary = false;
  y.tw.Frames(1);
  y.Nav().FinishCarving();
  // Points 3 along forward fall inside the half-length of 4, and points 3 to the right lie outside
  // the half-width of 0.5. Were the turn ignored, the forward points would sit about 2.1 to the
  // side, off the box, and be found on the mesh.
  const Vector3 along = block->transform()->Forward() * 3, across = block->transform()->Right() * 3;
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(centre + along - Vector3{0, 0.5f, 0}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_FALSE(NavMesh::SamplePosition(centre - along - Vector3{0, 0.5f, 0}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(centre + across - Vector3{0, 0.5f, 0}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(centre - across - Vector3{0, 0.5f, 0}, hit, 0.5f, NavMesh::AllAreas));
}

TEST(NavMeshAgents, APathCalculatedAheadIsFollowedAsItIs) {
  Yard y;
  NavMeshAgent* a = MakeAgent({-5, 0, 0});
  y.tw.Frames(1);
  NavMeshPath path;
  ASSERT_TRUE(a->CalculatePath({5, 0, 0}, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  // Calculating only fills the caller's path; the agent has none until SetPath.
  EXPECT_FALSE(a->hasPath());
  ASSERT_TRUE(a->SetPath(path));
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), path.Length(), 0.05f);
  EXPECT_NEAR(a->destination().x, 5, 0.1f);
  const NavMeshPath followed = a->path();
  ASSERT_EQ(followed.corners().size(), path.corners().size());
  EXPECT_FALSE(a->SetPath(NavMeshPath()));
  // A new bake puts the agent back on the mesh and on its way.
  y.Nav().Bake();
  y.tw.Frames(1);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->hasPath());
  y.tw.Seconds(12);
  EXPECT_LE(Flat(a->transform()->Position(), {5, 0, 0}), 0.2f);
}

TEST(NavMeshAgents, MoreAreaMasksThanTheCrowdHasFiltersShareTheFirstWithOneWarningEach) {
  Yard y;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 18; ++i) {
    NavMeshAgent* a = MakeAgent({-18.0f + 2 * static_cast<float>(i), 0, 18});
    // Each agent loses a different high bit, 31 down to 14, which makes 18 distinct masks.
    a->areaMask = NavMesh::AllAreas & ~(1 << (31 - i));
    agents.push_back(a);
  }
  y.tw.Frames(3);
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
  int warnings = 0;
  for (const auto& e : y.tw.log().Entries())
    warnings += e.level == LogLevel::Warning && e.text.find("agent area masks") != std::string::npos;
  // 18 masks and AllAreas (each agent's at enable, before its mask was set) for 16 filters.
  EXPECT_EQ(warnings, 3);
  EXPECT_TRUE(agents.back()->SetDestination({-10, 0, 18}));
}

TEST(NavMeshAgents, TheCrowdGrowsPastItsFirstSizeAndKeepsEveryAgentsPath) {
  Yard y;
  std::vector<NavMeshAgent*> agents;
  // Nine to a row: x runs from 2 to 18, and z goes from -9 to 5 in steps of 2.
  for (int i = 0; i < 70; ++i)
    agents.push_back(MakeAgent({2 + 2 * static_cast<float>(i % 9), 0, -9 + 2 * static_cast<float>(i / 9)}));
  y.tw.Frames(1);
  ASSERT_TRUE(agents.front()->SetDestination({16, 0, -9}));
  // These ten join after the first agent has its path, so a crowd rebuilt at this point without
  // its paths would show in the hasPath check below.
  for (int i = 0; i < 10; ++i) agents.push_back(MakeAgent({3 + 2 * static_cast<float>(i % 9), 0, 8}));
  y.tw.Frames(1);
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(agents.front()->hasPath());
  y.tw.Seconds(1);
  EXPECT_GT(agents.front()->transform()->Position().x, 3);
}
