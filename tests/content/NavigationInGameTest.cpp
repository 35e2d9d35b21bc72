#include <gtest/gtest.h>

#include "content/scenes/NavigationDemo.h"
#include "content/scenes/Scenes.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/support/TestWorld.h"

using namespace Engine;

TEST(NavigationInGame, TheYardIsBakedAtLoadAndTheGuardPatrolsRoundItsProps) {
  Testing::TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  auto& nav = tw.world().GetSystem<NavigationSystem>();
  ASSERT_TRUE(nav.HasMesh());
  GameObject* guard = GameObject::Find("PhysicsYard/PatrolAgent");
  ASSERT_NE(guard, nullptr);
  auto* agent = guard->GetComponent<NavMeshAgent>();
  auto* patrol = guard->GetComponent<Content::DemoPatrol>();
  ASSERT_TRUE(agent->isOnNavMesh());
  // The ramp and the wall are in the mesh: the yard ground beside the ramp samples at ground level.
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition(patrol->waypoints[1], hit, 0.5f, NavMesh::AllAreas));
  float travelled = 0;
  Vector3 last = guard->transform()->Position();
  for (int i = 0; i < 60 * 40; ++i) {
    tw.Frames(1);
    travelled += Vector3::Distance(last, guard->transform()->Position());
    last = guard->transform()->Position();
  }
  // Round the loop (about 60 m) at 2.5 m/s at least once in 40 s.
  EXPECT_GE(patrol->Reached(), 4);
  EXPECT_GT(travelled, 55);
  // Crates that came to rest carve the mesh round them.
  int carving = 0;
  for (auto* o : GameObject::Find("PhysicsYard")->GetComponentsInChildren<NavMeshObstacle>()) carving += o->IsCarving();
  EXPECT_GT(carving, 0);
}
