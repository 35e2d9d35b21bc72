/*
 * Loads the whole game scene and follows DemoHumanoid through one timeline: it walks, is knocked
 * into a ragdoll, gets up hurt but alive, and is then killed by a direct Die() call. The steps
 * share one world, so each check depends on the simulated time spent before it.
 */
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/missions/pickups/PickUpManager.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(GameScene, TheYardHumanoidWalksIsKnockedDownByTheCarAndStandsUp) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  GameObject* go = GameObject::Find("DemoHumanoid");
  ASSERT_NE(go, nullptr);
  auto* human = go->GetComponent<Game::Character::Human>();
  ASSERT_NE(human, nullptr);
  ASSERT_NE(human->animController.Get(), nullptr);
  const Vector3 start = go->transform()->Position();
  tw.Seconds(1);
  EXPECT_GT(Vector3::Distance(go->transform()->Position(), start), 1.0f);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "AnimState DemoHumanoid: Move"));

  tw.Seconds(11);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Info, "Replcccing ragdoll"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Info, "DemoHumanoid stands up"));
  EXPECT_FALSE(human->Dead);
  // Strictly below Max, so the knock must have cost some health.
  EXPECT_LT(human->Health.Current, human->Health.Max);

  // With nobody registered as the player, a death drops money alone.
  human->Die();
  int money = 0, others = 0;
  // No frame runs between Die() and this search, so the drop has to happen inside the call.
  for (auto* pickup : FindObjectsOfType<Game::GlobalComponent::PickUp>())
    (pickup->kind == "MoneyPickUp" ? money : others)++;
  EXPECT_EQ(money, 1);
  EXPECT_EQ(others, 0);
  EXPECT_NE(human->CurrentRagdoll(), nullptr);
}
