/*
 * Checks how characters sense water and ground, when they drown or splash, and how a building's
 * trigger puts the player outside. Sensors learn in two ways: trigger entries and exits keep a
 * count of water volumes, and CheckSurface combines that count with a downward ray into the
 * in-water, above-water and height values. Many tests call the trigger methods by hand to leave
 * physics out, while others move a body and let frames deliver the events. The shared fixture
 * builds the boxes, whose layers decide what counts as water or terrain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/sensors/CharacterWaterSensor.h"
#include "game/characters/sensors/DontGoTrowBuilding.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/managers/GameManager.h"
#include "game/missions/events/GameEventManager.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;

namespace {

// Layer indices, not masks. A box on layer 0 counts as neither water nor terrain.
constexpr int kWater = 4;
constexpr int kTerrain = 8;

class SensorsTest : public ::testing::Test {
 protected:
  SensorsTest() {
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
  }

  // A box on a layer, centred on its position unless an offset is given.
  BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size, int layer, bool trigger,
                   Vector3 centre = {}) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(centre);
    box->SetIsTrigger(trigger);
    // Returned as a collider so that tests can hand it straight to the trigger methods.
    return box;
  }
  // A water volume whose origin is its surface.
  BoxCollider* Water(const std::string& name, float surface) {
    // The box is 4 m high with its centre 2 m below the origin, so its top is the surface: at 0.5
    // it spans from -3.5 to 0.5.
    return Box(name, {0, surface, 0}, {10, 4, 10}, kWater, true, {0, -2, 0});
  }

  TestWorld tw_;
};

TEST_F(SensorsTest, OverlappingVolumesAreCountedAndLeftOneByOne) {
  // The flag is static and outlives this test, so it is switched off again at the end. The log
  // lines checked below are the reason it is on.
  Game::Managers::GameManager::ShowDebugs = true;
  auto* sensor = GameObject::Create("Sensor")->AddComponent<WaterSensor>();
  sensor->DebugLog = true;
  // The sensor was first enabled before DebugLog was set, so it is switched off and on to log its
  // waking.
  sensor->SetEnabled(false);
  sensor->SetEnabled(true);
  EXPECT_TRUE(tw_.log().Contains("Water sensor woke up."));
  BoxCollider* pond = Water("Pond", 0.5f);
  BoxCollider* deep = Water("Deep", -1);
  BoxCollider* ground = Box("Ground", {0, -5, 0}, {10, 1, 10}, 0, true);
  // A trigger too, but not on the water layer, so it must not be counted.
  sensor->OnTriggerEnter(*ground);
  EXPECT_EQ(sensor->waterTriggersCount, 0);

  sensor->OnTriggerEnter(*pond);
  sensor->OnTriggerEnter(*deep);
  EXPECT_EQ(sensor->waterTriggersCount, 2);
  // The volume entered last sets the height: Deep at -1 replaces Pond at 0.5, although the pond's
  // surface is higher.
  EXPECT_FLOAT_EQ(sensor->CurrWaterSurfaceHeight(), -1);
  EXPECT_TRUE(tw_.log().Contains("Entered the trigger: 2 Deep"));

  sensor->OnTriggerExit(*pond);
  // One volume is still counted after the first exit, so the sensor stays in water until the
  // second one.
  sensor->CheckSurface();
  EXPECT_TRUE(sensor->InWater());
  sensor->OnTriggerExit(*deep);
  sensor->CheckSurface();
  EXPECT_FALSE(sensor->InWater());
  EXPECT_TRUE(tw_.log().Contains("Left the trigger: 0"));

  // An exit too many must not take the count below zero, or the next entry would go unnoticed.
  sensor->OnTriggerExit(*deep);
  EXPECT_EQ(sensor->waterTriggersCount, 0);
  Game::Managers::GameManager::ShowDebugs = false;
}

TEST_F(SensorsTest, ReenteringTheSameVolumeDoesNotCountTwice) {
  auto* sensor = GameObject::Create("Sensor")->AddComponent<WaterSensor>();
  BoxCollider* pond = Water("Pond", 0);
  sensor->OnTriggerEnter(*pond);
  // The second entry repeats the volume already held, so it adds nothing.
  sensor->OnTriggerEnter(*pond);
  EXPECT_EQ(sensor->waterTriggersCount, 1);
  // Reset also forgets the height and the volume entered last, not just the count.
  sensor->Reset();
  EXPECT_EQ(sensor->waterTriggersCount, 0);
  EXPECT_FLOAT_EQ(sensor->waterHeight, WaterSensor::UnknownHeight);
  EXPECT_EQ(sensor->lastEnteredTrigger.Get(), nullptr);
}

TEST_F(SensorsTest, ABodyWalkingIntoAPondIsSeenInWater) {
  Water("Pond", 0);
  auto* hero = GameObject::Create("Hero");
  hero->transform()->SetPosition({20, 1, 0});
  // The kinematic body and the trigger collider let the physics step report entry and exit, so
  // nothing is called by hand here.
  hero->AddComponent<Rigidbody>()->SetIsKinematic(true);
  hero->AddComponent<SphereCollider>()->SetIsTrigger(true);
  auto* sensor = hero->AddComponent<SurfaceSensor>();
  tw_.Frames(2);
  EXPECT_FALSE(sensor->InWater());
  // The pond reaches 5 m to each side: x = 20 was well outside, and x = 0 at half a metre's depth
  // is inside.
  hero->transform()->SetPosition({0, -0.5f, 0});
  tw_.Frames(3);
  EXPECT_TRUE(sensor->InWater());
  EXPECT_FLOAT_EQ(sensor->CurrWaterSurfaceHeight(), 0);
  hero->transform()->SetPosition({20, 1, 0});
  tw_.Frames(3);
  EXPECT_FALSE(sensor->InWater());
}

TEST_F(SensorsTest, TheRayReadsWaterAndGroundBelow) {
  Water("Sea", 0);
  Box("Floor", {0, -4.5f, 0}, {10, 1, 10}, kTerrain, false);
  auto* sensor = GameObject::Create("Sensor")->AddComponent<SurfaceSensor>();
  sensor->transform()->SetPosition({0, 1, 0});
  // The floor's top is at -4.5 + 0.5 = -4, 5 m below the sensor. A 6 m ray reaches it and meets
  // the water on the way, which makes two hits.
  sensor->CheckingRayLenght = 6;
  tw_.Frames(1);
  sensor->CheckSurface();
  EXPECT_TRUE(sensor->AboveWater());
  EXPECT_TRUE(sensor->AboveGround());
  EXPECT_FALSE(sensor->InWater());
  EXPECT_FLOAT_EQ(sensor->CurrWaterSurfaceHeight(), 0);
  EXPECT_FLOAT_EQ(sensor->CurrGroundSurfaceHeight(), -4);
  EXPECT_EQ(sensor->surfaceRaycastHits.size(), 2u);

  // The default 3 m ray no longer reaches the floor; its height is kept.
  sensor->CheckingRayLenght = 3;
  sensor->CheckSurface();
  EXPECT_TRUE(sensor->AboveWater());
  EXPECT_FALSE(sensor->AboveGround());
  EXPECT_FLOAT_EQ(sensor->CurrGroundSurfaceHeight(), -4);
  EXPECT_EQ(sensor->surfaceRaycastHits.size(), 1u);
}

TEST_F(SensorsTest, InWaterTheVolumesHeightHoldsAndAboveWaterIsOff) {
  BoxCollider* sea = Water("Sea", 0);
  // The raft's top at -0.5 is water just below the sensor, where the ray meets it. The height must
  // still come from the entered sea, 0 and not -0.5.
  Box("Raft", {0, -0.6f, 0}, {1, 0.2f, 1}, kWater, true);
  Box("Floor", {0, -2.5f, 0}, {10, 1, 10}, kTerrain, false);
  auto* sensor = GameObject::Create("Sensor")->AddComponent<SurfaceSensor>();
  sensor->transform()->SetPosition({0, -0.2f, 0});
  tw_.Frames(1);
  sensor->OnTriggerEnter(*sea);
  sensor->CheckSurface();
  EXPECT_TRUE(sensor->InWater());
  EXPECT_FALSE(sensor->AboveWater());
  EXPECT_TRUE(sensor->AboveGround());
  EXPECT_FLOAT_EQ(sensor->CurrWaterSurfaceHeight(), 0);
  // The ray still supplies the ground while in water: the floor's top is at -2.5 + 0.5 = -2.
  EXPECT_FLOAT_EQ(sensor->CurrGroundSurfaceHeight(), -2);
}

// Remembers the drowning calls it gets.
class DrowningProbe : public HitEntity {
 public:
  // Holds one entry per call, so its size tells how many checks found the body drowning.
  std::vector<float> heights;
  void Drowning(float waterHeight, float multiplier) override {
    heights.push_back(waterHeight);
    EXPECT_FLOAT_EQ(multiplier, 1);
  }
};

TEST_F(SensorsTest, ABodyDrownsFromOnePointSixMetresUnderTheSurface) {
  BoxCollider* pond = Water("Pond", 2);
  // Depth is how far the body's origin lies below the surface at 2. The limit belongs to the
  // drowning side: 1.6 drowns, 1.5 does not.
  const std::pair<float, bool> cases[] = {{1.5f, false}, {1.6f, true}, {3.0f, true}};
  for (auto [depth, drowns] : cases) {
    SCOPED_TRACE(depth);
    auto* body = GameObject::Create("Body")->AddComponent<DrowningProbe>();
    body->transform()->SetPosition({0, 2 - depth, 0});
    // Set beforehand so that the 1.5 m row shows the sensor clearing it.
    body->IsInWater = true;
    auto* sensor = body->gameObject()->AddComponent<CharacterWaterSensor>();
    sensor->OnTriggerEnter(*pond);
    sensor->Init(body);
    tw_.Frames(1, 0.02f);
    if (drowns) {
      ASSERT_EQ(body->heights.size(), 1u);
      // The height passed on is the surface less 1.6, here 0.4, for both drowning depths; it does
      // not follow the body.
      EXPECT_FLOAT_EQ(body->heights[0], 2 - 1.6f);
      EXPECT_TRUE(body->IsInWater);
    } else {
      EXPECT_TRUE(body->heights.empty());
      EXPECT_FALSE(body->IsInWater);
    }
    // The check runs every 0.25 s, not every step.
    tw_.Frames(5, 0.02f);
    // Six frames make 0.12 s, too soon for a second check. Ten more make 0.32 s, which is past
    // 0.25 s once, hence two calls.
    EXPECT_EQ(body->heights.size(), drowns ? 1u : 0u);
    tw_.Frames(10, 0.02f);
    EXPECT_EQ(body->heights.size(), drowns ? 2u : 0u);
    Destroy(body->gameObject());
    // A frame for the destruction to take effect before the next body is made.
    tw_.Frames(1);
  }
}

TEST_F(SensorsTest, TheSplashEmitsAtTheSurfaceWhileTheBodyIsUnder) {
  BoxCollider* pond = Water("Pond", 1);
  auto* splash = GameObject::Create("Splash")->AddComponent<ParticleSystem>();
  auto* body = GameObject::Create("Body")->AddComponent<HitEntity>();
  body->transform()->SetPosition({3, 0.7f, 4});
  auto* sensor = body->gameObject()->AddComponent<CharacterWaterSensor>();
  sensor->WaterEffect = splash;
  sensor->OnTriggerEnter(*pond);
  sensor->Init(body);
  tw_.Frames(1, 0.02f);
  EXPECT_TRUE(splash->EmissionEnabled());
  // The effect takes x and z from the body but its height from the surface, so 0.7 becomes 1.
  EXPECT_EQ(splash->transform()->Position(), Vector3(3, 1, 4));

  // Only 0.1 m below the surface, the body no longer splashes, where 0.3 m did. The 13 frames make
  // 0.26 s, just enough for the next check to come round.
  body->transform()->SetPosition({3, 0.9f, 4});
  tw_.Frames(13, 0.02f);
  EXPECT_FALSE(splash->EmissionEnabled());
}

class BuildingEscape : public SensorsTest {
 protected:
  // The volume is a 10 m cube standing on y = 0 with the player inside. The player's body is
  // kinematic, so gravity does not move it and a changed position comes from the code under test.
  BuildingEscape() {
    volume = Box("Building", {0, 5, 0}, {10, 10, 10}, 0, true);
    volume->gameObject()->AddComponent<DontGoTrowBuilding>();
    player = GameObject::Create("Player");
    player->SetTag("Player");
    player->transform()->SetPosition({0, 1, 0});
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    playerCollider = player->AddComponent<CapsuleCollider>();
  }
  BoxCollider* volume;
  GameObject* player;
  CapsuleCollider* playerCollider;
};

TEST_F(BuildingEscape, ThePlayerIsPutDownOnTheFirstTerrainHit) {
  // A roof ring of other geometry, the terrain only from 20 m out.
  Box("Plaza", {0, -0.5f, 0}, {40, 1, 40}, 0, false);
  // Its top at -1 lies under the plaza, whose top is at 0. A ray from above therefore meets the
  // plaza first within 20 m of the centre and terrain only beyond that.
  Box("Terrain", {0, -1.5f, 0}, {400, 1, 400}, kTerrain, false);
  tw_.Frames(1);
  // The search for a spot draws on the shared random generator; a fixed seed lets the second run
  // be compared with this one.
  Random::Shared().InitState(7);
  volume->GetComponent<DontGoTrowBuilding>()->OnTriggerEnter(*playerCollider);
  const Vector3 p = player->transform()->Position();
  EXPECT_FLOAT_EQ(p.y, 0);  // terrain top at -1, plus 1 m
  // The plaza is square, so one of the two axes has to pass 20 m; the plain distance would also
  // pass near a corner that is still on it.
  EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), 20 - 1e-3f);

  // The same seed walks the same way.
  player->transform()->SetPosition({0, 1, 0});
  Random::Shared().InitState(7);
  volume->GetComponent<DontGoTrowBuilding>()->OnTriggerEnter(*playerCollider);
  EXPECT_EQ(player->transform()->Position(), p);
}

TEST_F(BuildingEscape, WithoutTerrainThePlayerGoesToTheLastHit) {
  // At 4000 m across, the plaza lies under the whole search, so each hit is on layer 0 and none is
  // terrain.
  Box("Plaza", {0, -0.5f, 0}, {4000, 1, 4000}, 0, false);
  tw_.Frames(1);
  volume->GetComponent<DontGoTrowBuilding>()->OnTriggerEnter(*playerCollider);
  const Vector3 p = player->transform()->Position();
  EXPECT_FLOAT_EQ(p.y, 1);
  // The height was 1 before the call as well, so only the sideways distance proves that the player
  // was moved.
  EXPECT_GT(Vector3(p.x, 0, p.z).Magnitude(), 0.1f);
}

TEST_F(BuildingEscape, WithNoHitAtAllThePlayerStaysWhereItIs) {
  // Not even the player's own body is there for the rays to meet.
  playerCollider->SetIsTrigger(true);
  tw_.Frames(1);
  // Differs from the fixture's position on each axis, so a move or a reset would show.
  player->transform()->SetPosition({2, 3, 4});
  volume->GetComponent<DontGoTrowBuilding>()->OnTriggerEnter(*playerCollider);
  EXPECT_EQ(player->transform()->Position(), Vector3(2, 3, 4));
}

TEST_F(BuildingEscape, OnlyThePlayerIsMoved) {
  Box("Terrain", {0, -0.5f, 0}, {400, 1, 400}, kTerrain, false);
  // The collider, the volume and the terrain to land on are all there; only the tag keeps the
  // player in place.
  player->SetTag("Untagged");
  tw_.Frames(1);
  volume->GetComponent<DontGoTrowBuilding>()->OnTriggerEnter(*playerCollider);
  EXPECT_EQ(player->transform()->Position(), Vector3(0, 1, 0));
}

TEST_F(BuildingEscape, WalkingIntoTheVolumeMovesThePlayerOut) {
  Box("Terrain", {0, -0.5f, 0}, {400, 1, 400}, kTerrain, false);
  // Starts outside the volume, which reaches 5 m to each side, so that the later move to the
  // centre is a real entry reported by physics.
  player->transform()->SetPosition({30, 1, 0});
  tw_.Frames(2);
  player->transform()->SetPosition({0, 1, 0});
  tw_.Frames(2);
  const Vector3 p = player->transform()->Position();
  EXPECT_FLOAT_EQ(p.y, 1);
  // The player has to land clear of the 5 m half width, with a little tolerance.
  EXPECT_GT(Vector3(p.x, 0, p.z).Magnitude(), 4.9f);
}

}  // namespace
