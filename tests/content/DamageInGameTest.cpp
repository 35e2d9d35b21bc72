/*
 * Runs the hero in the loaded game scene through two volumes that react to where it stands: the
 * pond, which its surface sensor must notice, and a building's inner volume, which must put it out
 * again. The hero is placed by hand each time and given three frames to respond. The pond comes
 * first, and the building check goes on with the same hero.
 */
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/damage/DPSMeter.h"
#include "game/characters/sensors/DontGoTrowBuilding.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/weapons/effects/HitEffects.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(GameScene, TheHeroSensesThePondAndIsPutOutOfABuildingItWalksInto) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);

  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->GetComponent<Rigidbody>(), nullptr);
  // The player's own body: the movement controller moves it.
  EXPECT_FALSE(hero->GetComponent<Rigidbody>()->IsKinematic());
  auto* sensor = hero->GetComponent<Game::Character::SurfaceSensor>();
  ASSERT_NE(sensor, nullptr);
  EXPECT_NE(Game::Character::Extras::BloodHitEffect::Instance(), nullptr);
  EXPECT_NE(Game::Character::Extras::SparksHitEffect::Instance(), nullptr);
  EXPECT_NE(FindObjectOfType<Game::Character::DPSMeter>(), nullptr);

  GameObject* pond = GameObject::Find("Pond");
  ASSERT_NE(pond, nullptr);
  // The pond's origin is its surface, so this puts the hero's own origin half a metre under water.
  hero->transform()->SetPosition(pond->transform()->Position() + Vector3{0, -0.5f, 0});
  tw.Frames(3);
  EXPECT_TRUE(sensor->InWater());
  EXPECT_FLOAT_EQ(sensor->CurrWaterSurfaceHeight(), pond->transform()->Position().y);
  EXPECT_TRUE(tw.log().Contains("Entered the trigger: 1 Pond"));

  // A low building: the guard's rays start 10 m above the player, and one that starts inside a
  // taller building cannot see its roof.
  Collider* volume = nullptr;
  for (auto* guard : FindObjectsOfType<Game::Character::DontGoTrowBuilding>()) {
    Collider* c = guard->GetComponent<Collider>();
    // The hero is placed at height 1, so the guard's rays start at 11, which clears a volume whose
    // top is below 8.
    if (c->bounds().Max().y < 8) {
      volume = c;
      break;
    }
  }
  ASSERT_NE(volume, nullptr);
  const Vector3 centre = volume->bounds().center;
  const Vector3 entry{centre.x, 1, centre.z};
  hero->transform()->SetPosition(entry);
  tw.Frames(3);
  // ClosestPoint gives back the point itself when it lies inside the collider, so a distance above
  // zero means the hero is outside.
  const Vector3 after = hero->transform()->Position();
  // Outside the (possibly turned) volume, on the ground, one metre up.
  EXPECT_GT(Vector3::Distance(volume->ClosestPoint(after), after), 0.1f) << entry << " -> " << after;
  // Almost five metres at least, so a small push across the wall is not enough.
  EXPECT_GT(Vector3::Distance(after, entry), 4.9f);
  EXPECT_NEAR(after.y, 1, 0.2f);
}
