#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "content/templates/Props.h"
#include "engine/core/Transform.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/MainThreadExecuter.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::MainThreadExecuter;
using Game::GlobalComponent::PoolManager;

TEST(FoundationInScenes, TheSplashExecuterOutlivesTheScenesAndTheGameLendsCrates) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene(Content::kSplashScene);
  tw.Frames(1);
  Ref<MainThreadExecuter> executer = MainThreadExecuter::Instance();
  ASSERT_TRUE(executer);

  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->Name() != "Game"; ++i) tw.Frames(1);
  ASSERT_EQ(SceneManager::GetActiveScene()->Name(), "Game");
  tw.Frames(1);
  EXPECT_TRUE(executer);
  EXPECT_EQ(MainThreadExecuter::Instance(), executer.Get());
  EXPECT_EQ(FindObjectsOfType<MainThreadExecuter>().size(), 1u);

  tw.Seconds(10);
  PoolManager& pool = PoolManager::Instance();
  // One crate a second, each back after 3 s or through the queue; the scene's three cars by the start
  // and the hero's weapons stay lent, and so does what the traffic has out (its cars, their drivers
  // and figures, its pedestrians and their controllers, all under the traffic manager). The yard's
  // lap car, 560 m off and outside the sectors active round the hero, went back at its first check.
  Transform* traffic = Game::Traffic::TrafficManager::Instance().transform();
  int cars = 0;
  for (const auto* car : FindObjectsOfType<Game::Vehicle::DrivableVehicle>())
    cars += car->transform()->IsChildOf(traffic) ? 0 : 1;
  EXPECT_EQ(cars, 3);
  EXPECT_EQ(GameObject::Find("DemoCar"), nullptr);
  int trafficLent = 0;
  for (Transform* t : traffic->GetComponentsInChildren<Transform>(true))
    trafficLent += t != traffic && pool.PrefabOf(t->gameObject()) ? 1 : 0;
  EXPECT_GT(trafficLent, 0);
  int weapons = 0;
  for (const auto* wc : FindObjectsOfType<Game::Weapons::WeaponController>())
    for (const auto& slot : wc->WeaponSet.Slots) weapons += slot.WeaponInstance ? 1 : 0;
  EXPECT_EQ(weapons, 3);  // the hero's fists, pistol and shotgun
  EXPECT_GE(pool.ItemInUseCount - cars - trafficLent - weapons, 1);
  EXPECT_LE(pool.ItemInUseCount - cars - trafficLent - weapons, 4);
  Transform* wrapper = pool.transform()->Find(std::string(Content::kCrateTemplate) + "_Pool");
  ASSERT_NE(wrapper, nullptr);
  EXPECT_GT(wrapper->ChildCount(), 0);
  int lendings = 0;
  for (int i = 0; i < wrapper->ChildCount(); ++i)
    lendings += wrapper->GetChild(i)->gameObject()->GetComponent<Content::PooledProp>()->lendings;
  EXPECT_GE(lendings, 5);
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
}
