/*
 * Checks Player working together with its surface sensor, animation controller, interactions
 * manager and cameras inside a small test world. The fixture builds one initialised player with
 * 800 health and 100 stamina, and the tests then write fields directly and call single methods, or
 * let frames and seconds pass where a delay matters. Expected values follow from those starting
 * numbers and the fixed step, so a change to the fixture's stats shifts many of them. Tests that
 * look at camera modes must call Cameras() first, because the constructor creates no camera. Other
 * managers, such as the pool or the revive offer, exist only in the tests that create them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "game/ads/DravelRemoteConfig.h"
#include "game/camera/CameraManager.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/CameraMode.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/DontGoThroughThings.h"
#include "game/characters/sensors/PlayerSurfaceSensor.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/GameplayUtils.h"
#include "game/missions/events/GameEventManager.h"
#include "game/ui/hud/DangerIndicator.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using Game::Character::Stats::StatsList;
using Game::Character::Stats::StatsMas;
using AnimState = Game::Character::CharacterController::AnimState;

namespace {

// The constructor passes this to Time as the fixed step, so a rate per second costs rate × 0.02 in
// one step: water damage of 10 a second takes 0.2.
constexpr float kDt = 0.02f;

// Every entry of the stat gets the same number, so the result does not depend on which entry the
// player reads.
StatsMas Flat(StatsList stat, float value) {
  StatsMas s;
  s.stat = stat;
  s.values.fill(value);
  return s;
}

// A camera mode that only records the parameter modes it is given.
class RecordingMode : public CameraMode {
 public:
  // Writable, so that one class can serve as both the third-person and the dead camera; Cameras()
  // changes it for the second one.
  Modes::Type type = Modes::Type::ThirdPerson;
  std::vector<std::string> modes;
  int resets = 0;
  Modes::Type Type() const override { return type; }
  void SetCameraConfigMode(const std::string& m) override { modes.push_back(m); }
  void Reset() override { ++resets; }
  void GameUpdate() override {}
};

// Holds the world and plain pointers into it. The objects come from GameObject::Create, and the
// fixture never deletes them itself.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    Time::SetFixedDeltaTime(kDt);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
    auto* go = GameObject::Create("Player");
    body_ = go->AddComponent<Rigidbody>();
    body_->SetMass(1);
    go->AddComponent<CapsuleCollider>();
    sensor_ = go->AddComponent<PlayerSurfaceSensor>();
    go->AddComponent<Game::Weapons::WeaponController>();
    controller_ = go->AddComponent<AnimationController>();
    controller_->SurfaceSensor = sensor_;
    player_ = go->AddComponent<Player>();
    sensor_->player = player_;
    // Must be set before Initialization, which fills current health and stamina from here; the 800
    // and 100 expected throughout come from this line.
    player_->stats.upgradeValues = {Flat(StatsList::Health, 800), Flat(StatsList::Stamina, 100)};
    hub_ = GameObject::Create("Hub")->AddComponent<PlayerInteractionsManager>();
    GameObject::Create("PlayerManager")->AddComponent<PlayerManager>()->Player = player_;
    // The frame runs once all objects exist and are wired together, and before the player is
    // initialised.
    tw_.Frames(1);
    player_->Initialization(true);
  }

  // The camera with a start mode and a dead mode.
  void Cameras() {
    // Both modes and the camera hang under one rig. Only the start mode is handed to the manager;
    // tests ask for the dead one by its type, which is set before the frame runs.
    auto* rig = GameObject::Create("Rig");
    auto* start = GameObject::Create("Start", rig->transform())->AddComponent<RecordingMode>();
    auto* dead = GameObject::Create("Dead", rig->transform())->AddComponent<RecordingMode>();
    dead->type = Modes::Type::Dead;
    auto* camera = GameObject::Create("Camera", rig->transform());
    camera->AddComponent<Camera>();
    cameras_ = camera->AddComponent<CameraManager>();
    cameras_->ActivateModeOnStart = start;
    start_ = start;
    dead_ = dead;
    tw_.Frames(1);
  }

  // Declared first so that the world already exists when the constructor body starts creating
  // objects.
  TestWorld tw_;
  Rigidbody* body_ = nullptr;
  PlayerSurfaceSensor* sensor_ = nullptr;
  AnimationController* controller_ = nullptr;
  Player* player_ = nullptr;
  PlayerInteractionsManager* hub_ = nullptr;
  CameraManager* cameras_ = nullptr;
  RecordingMode* start_ = nullptr;
  RecordingMode* dead_ = nullptr;
};

TEST_F(PlayerTest, SetUpTakesTheRemoteMaximumAndAMissingAgentIsLogged) {
  // Maximum and current health come from different sources: the maximum from the remote
  // configuration, the current value from the 800 in the upgrade values.
  EXPECT_FLOAT_EQ(player_->Health.Max, static_cast<float>(Game::Ads::DravelRemoteConfig::player_max_health));
  EXPECT_FLOAT_EQ(player_->Health.Current, 800);
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 100);
  // The fixture adds no agent component to the player's object, which is what produces this
  // message.
  EXPECT_TRUE(tw_.log().Contains("Can't find agent"));
  EXPECT_EQ(player_->state, PlayerMoveState::Default);
  EXPECT_TRUE(controller_->isPlayer);
  // The jump event costs stamina.
  controller_->JumpEvent.Invoke();
  // A jump costs 5, so 100 becomes 95, and regeneration is held back for 1.5 s.
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 95);
  EXPECT_FLOAT_EQ(player_->StaminaRefillDelay, 1.5f);
}

TEST_F(PlayerTest, RopeShotsSpendTheirStaminaCostAndATakeOffAlsoPaysForItsJump) {
  using RopeShootState = AnimationController::RopeShootState;
  controller_->StaminaCost = 10;
  // Being on the ground is what makes the rope flight count as a take-off and so pay for a jump as
  // well.
  controller_->AnimOnGround = true;
  controller_->BeginRopeFlyStage();
  EXPECT_EQ(controller_->ropeState, RopeShootState::FlyStarting);
  // 100 − 10 for the shot − 5 for the jump = 85.
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 85);
  // A pull leaves the ground alone, so it costs the shot alone.
  controller_->ropeState = RopeShootState::Default;
  controller_->BeginDragStage();
  EXPECT_EQ(controller_->ropeState, RopeShootState::DragStarting);
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 75);
  // A stage already running takes no second payment.
  controller_->BeginRopeFlyStage();
  // The state is still DragStarting from the call before, so the new stage is turned away before
  // anything is paid.
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 75);
}

TEST_F(PlayerTest, HardLandingsHurtAboveTenMetresASecond) {
  // The expected values fit (|speed| − 10)² × mass / 75. At 10 that is 0, at 20 with mass 1 it is
  // 100 / 75 = 1.33, and at −20 with mass 70 it is 93.3, so the sign of the speed does not matter.
  EXPECT_FLOAT_EQ(Player::FallDamage(10, 1), 0);
  EXPECT_NEAR(Player::FallDamage(20, 1), 100.0f / 75, 1e-5f);
  EXPECT_NEAR(Player::FallDamage(-20, 70), 100.0f * 70 / 75, 1e-3f);
  player_->RDCollInvul();
  player_->SetRDCollInvul(true);  // stays on its feet, so only the damage is seen
  player_->OnFallImpact({0, -10, 0});
  EXPECT_FLOAT_EQ(player_->Health.Current, 800);
  player_->OnFallImpact({0, -20, 0});
  // The fixture's body has mass 1, so a landing at 20 takes 1.33 and leaves about 798.67.
  EXPECT_NEAR(player_->Health.Current, 800 - 100.0f / 75, 1e-3f);
  EXPECT_EQ(player_->LastDamageType, DamageType::Collision);
  // In water nothing hurts.
  player_->IsInWater = true;
  // Health is already below 800 from the landing above, so the comparison needs the present value.
  // On land a speed of 40 would cost (40 − 10)² / 75 = 12.
  const float before = player_->Health.Current;
  player_->OnFallImpact({0, -40, 0});
  EXPECT_FLOAT_EQ(player_->Health.Current, before);
}

TEST_F(PlayerTest, TheShockWaveGoesOffAtExactlyTheTriggerSpeedAfterTwoSeconds) {
  tw_.world().RegisterTemplate("ShockWave", [] { return GameObject::Create("ShockWave"); });
  player_->LandingExplosionPrefab = Templates::Prototype("ShockWave");
  player_->UseSuperLandingExplosion = true;
  GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
  tw_.Frames(1);
  // Counts objects whose name starts with "ShockWave(Clone)". The prototype is named plain
  // "ShockWave" and so is not counted.
  auto lent = [] {
    int n = 0;
    for (Transform* t : FindObjectsOfType<Transform>())
      if (t->gameObject()->Name().rfind("ShockWave(Clone)", 0) == 0) ++n;
    return n;
  };
  // Within 2 s of the level loading nothing happens.
  player_->OnFallImpactSuperhero({0, -50, 0});
  EXPECT_EQ(lent(), 0);
  tw_.Seconds(2.1f);
  const float health = player_->Health.Current;
  player_->OnFallImpactSuperhero({9, -4.99f, 9});  // only the vertical part weighs
  EXPECT_EQ(lent(), 0);
  // Exactly 5 fires while 4.99 did not, so the comparison has to include the limit itself.
  player_->OnFallImpactSuperhero({0, -5, 0});
  EXPECT_EQ(lent(), 1);
  EXPECT_FLOAT_EQ(player_->Health.Current, health);  // no damage from a superhero landing
}

TEST_F(PlayerTest, DrowningInAVehicleAsATransformerOrSwimmingWithoutStamina) {
  struct Case {
    const char* name;
    bool inWater, inVehicle, transformer, swimming;
    float stamina;
    bool drowns;
  };
  // Water is needed in every case: the first row sets all the other causes, with stamina at 0, and
  // still does not drown. Swimming drowns only at 0 stamina, not at 1.
  const Case cases[] = {
      {"on land", false, true, true, true, 0, false},
      {"in a vehicle", true, true, false, false, 100, true},
      {"transformer", true, false, true, false, 100, true},
      {"swimming with stamina", true, false, false, true, 1, false},
      {"swimming at 0", true, false, false, true, 0, true},
      {"standing in water", true, false, false, false, 0, false},
  };
  for (const Case& c : cases) {
    sensor_->waterTriggersCount = c.inWater ? 1 : 0;
    // The qualified name calls the base class version directly, past any override, so the water
    // state is refreshed from the trigger count without the rest of the player's sensor step.
    sensor_->WaterSensor::CheckSurface();
    hub_->inVehicle = c.inVehicle;
    player_->IsTransformer = c.transformer;
    player_->IsSwiming = c.swimming;
    player_->stats.stamina.Current = c.stamina;
    // Reset for each row, since a drowning row takes 0.2 and would otherwise shift the next row's
    // expected health.
    player_->Health.Current = 800;
    EXPECT_EQ(player_->CheckDrowning(), c.drowns) << c.name;
    EXPECT_EQ(player_->IsDrowning, c.drowns) << c.name;
    // Water damage of 10 a second, of which the reduction of 20 takes nothing at defence 0.
    EXPECT_NEAR(player_->Health.Current, c.drowns ? 800 - 10 * kDt : 800, 1e-3f) << c.name;
  }
  // The sensor runs the check itself only while the player sits in a vehicle.
  sensor_->waterTriggersCount = 1;
  player_->IsTransformer = false;
  player_->IsSwiming = false;
  hub_->inVehicle = false;
  player_->Health.Current = 800;
  sensor_->FixedUpdate();
  // In water but on foot, the sensor's step leaves health alone; the same step with inVehicle set
  // lowers it.
  EXPECT_FLOAT_EQ(player_->Health.Current, 800);
  hub_->inVehicle = true;
  sensor_->FixedUpdate();
  EXPECT_LT(player_->Health.Current, 800);
}

TEST_F(PlayerTest, DeathWaitsOnTheReviveOfferAndEndsWithoutIt) {
  auto* hub = GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
  auto* panel = GameObject::Create("ReviveOffer");
  // Hidden first, so that finding it active later proves OnDie opened it.
  panel->SetActive(false);
  hub->playerDeathRewardedPanel = panel;
  tw_.Frames(1);
  player_->transform()->SetPosition({1, 0, 2});
  player_->OnDie();
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_TRUE(panel->ActiveSelf());
  // While the offer is open the game is paused and the death is only pending; OnDieAction(false)
  // is what completes it.
  EXPECT_FALSE(player_->Dead);
  player_->transform()->SetPosition({3, 0, 4});
  // A second death during the open offer keeps the pause and only moves the stored position, from
  // {1, 0, 2} to {3, 0, 4}.
  player_->OnDie();
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_EQ(hub->playerPos, (Vector3{3, 0, 4}));
  // A declined offer ends it; with notDie nothing changes.
  GameplayUtils::ResumeGame();
  player_->OnDieAction(true);
  EXPECT_FALSE(player_->Dead);
  EXPECT_FALSE(tw_.log().Contains("Player is now dead"));
  player_->OnDieAction(false);
  EXPECT_TRUE(player_->Dead);
  EXPECT_TRUE(tw_.log().Contains("Player is now dead"));
  // The death happened before the human's own death ran, so the registry never saw it.
  EXPECT_FALSE(EntityManager::Instance().IsKilled(player_));
}

// No GameManager is created here, so there is no offer to show and OnDie kills at once, without a
// pause.
TEST_F(PlayerTest, WithoutAReviveOfferThePlayerDiesAndStandsUpAtItsStart) {
  Cameras();
  // Without this the player would fall during the wait, and the position could not be compared
  // exactly with the start point.
  player_->GetComponent<Rigidbody>()->SetUseGravity(false);
  const Vector3 startPoint = player_->startPoint;
  player_->transform()->SetPosition({5, 0, 5});
  // Health and stamina start nearly empty, so the full values after the delay can only come from
  // the resurrection.
  player_->Health.Current = 1;
  player_->stats.stamina.Current = 3;
  player_->OnDie();
  EXPECT_FALSE(GameplayUtils::OnPause());
  EXPECT_TRUE(player_->Dead);
  tw_.Seconds(Player::ResurrectDelay + 0.1f);
  EXPECT_FALSE(player_->Dead);
  EXPECT_EQ(player_->transform()->Position(), startPoint);
  EXPECT_FLOAT_EQ(player_->Health.Current, 800);
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 100);
  EXPECT_EQ(cameras_->GetCurrentCameraMode(), start_);
  EXPECT_EQ(player_->defMoveState, PlayerMoveState::Default);
}

TEST_F(PlayerTest, WalkToAVehicleEndsBeyondRangeByTheStickOrAfterTenSeconds) {
  auto* car = GameObject::Create("Car");
  car->transform()->SetPosition({0, 0, 5});
  auto* carBody = car->AddComponent<Rigidbody>();
  // Kinematic, so the car stays where the test puts it and the distance to the player is known.
  carBody->SetIsKinematic(true);
  auto* vehicle = car->AddComponent<Game::Vehicle::DrivableVehicle>();
  vehicle->MainRigidbody = carBody;
  hub_->LastDrivableVehicle = vehicle;
  tw_.Frames(1);
  // Calls the walking step directly, each call counting as one fixed step of 0.02 s; no world time
  // passes.
  auto walk = [&](Vector2 stick, int steps) {
    for (int i = 0; i < steps; ++i) player_->MoveToCarFunction(stick);
  };
  // The stick ends it at once, and the obstacles go.
  hub_->AddObstacle(vehicle);
  ASSERT_NE(vehicle->obstacle.Get(), nullptr);
  player_->MoveToCar = true;
  walk({0, 1}, 1);
  EXPECT_FALSE(player_->MoveToCar);
  EXPECT_TRUE(hub_->vehiclesWithObstacles.empty());
  EXPECT_EQ(vehicle->obstacle.Get(), nullptr);
  // Beyond 15 m it ends.
  player_->MoveToCar = true;
  car->transform()->SetPosition({0, 0, 15.5f});
  walk({}, 1);
  EXPECT_FALSE(player_->MoveToCar);
  // After 10 s the player is put in.
  car->transform()->SetPosition({0, 0, 5});
  player_->MoveToCar = true;
  // The earlier walks may have advanced the timer, and the step count below assumes it starts at
  // 0.
  player_->MoveToCarTimer = 0;
  // 10 s / 0.02 s = 500 steps, of which 499 run here and the last one follows below. Rounding
  // matters because the float quotient may land just under 500 and the cast would cut it to 499.
  walk({}, static_cast<int>(std::round(Player::MoveToCarTimeout / kDt)) - 1);
  EXPECT_TRUE(player_->MoveToCar);
  EXPECT_FALSE(hub_->inVehicle);
  walk({}, 1);
  EXPECT_FALSE(player_->MoveToCar);
  EXPECT_TRUE(hub_->inVehicle);
}

TEST_F(PlayerTest, TheWalkTimerRestartsOnlyAboveSevenMetresASecondEitherWay) {
  auto* car = GameObject::Create("Car");
  car->transform()->SetPosition({0, 0, 5});
  auto* carBody = car->AddComponent<Rigidbody>();
  carBody->SetUseGravity(false);
  auto* vehicle = car->AddComponent<Game::Vehicle::DrivableVehicle>();
  vehicle->MainRigidbody = carBody;
  hub_->LastDrivableVehicle = vehicle;
  tw_.Frames(1);
  struct Case {
    float metresPerSecond;  // along the car's forward axis
    bool restarts;
  };
  // 20 km/h is 5.6 m/s: no restart, though above 7 in km/h. Backwards at 30 km/h is 8.3 m/s.
  const Case cases[] = {{20 / 3.6f, false}, {-30 / 3.6f, true}, {7.5f, true}, {6.9f, false}};
  for (const Case& c : cases) {
    carBody->SetVelocity({0, 0, c.metresPerSecond});
    player_->MoveToCar = true;
    // A start value other than 0 tells the outcomes apart: a restart gives 0, while an ordinary
    // step gives 3.02.
    player_->MoveToCarTimer = 3;
    player_->MoveToCarFunction({});
    EXPECT_NEAR(player_->MoveToCarTimer, c.restarts ? 0 : 3 + kDt, 1e-4f) << c.metresPerSecond;
  }
}

TEST_F(PlayerTest, SmoothedWalkDirectionsAreFlatUnitVectors) {
  // The height of 5 is dropped before scaling to length 1; otherwise the result would point mostly
  // upwards.
  const Vector3 first = player_->SmoothVelocityVector({0, 5, 2});
  EXPECT_NEAR(first.Magnitude(), 1, 1e-5f);
  EXPECT_FLOAT_EQ(first.y, 0);
  EXPECT_EQ(player_->SmoothVelocityVector({0, 0, 0}).Magnitude() <= 1.0001f, true);
  // Ten samples, the newest nine weighed alike: a turn shows gradually.
  for (int i = 0; i < 20; ++i) player_->SmoothVelocityVector({1, 0, 0});
  const Vector3 settled = player_->SmoothVelocityVector({1, 0, 0});
  EXPECT_NEAR(settled.x, 1, 1e-5f);
  // One new sample stands against eight old ones, so the direction is still close to x, with z
  // about an eighth of it.
  const Vector3 turning = player_->SmoothVelocityVector({0, 0, 1});
  EXPECT_GT(turning.x, turning.z);
}

TEST_F(PlayerTest, TheFlightSoundIsSilentOnTheGroundWithNoInput) {
  const auto [pitch0, volume0] = Player::FlightSoundLevels(0, 0, 100);
  EXPECT_FLOAT_EQ(volume0, 0);
  EXPECT_FLOAT_EQ(pitch0, 0);
  const auto [pitch, volume] = Player::FlightSoundLevels(0.5f, 50, 100);
  // Half input at half the top speed gives a pitch of 0.5 + 0.1875 = 0.6875.
  EXPECT_FLOAT_EQ(pitch, 0.5f + 0.75f * 0.25f);
  EXPECT_FLOAT_EQ(volume, 0.75f);
}

TEST_F(PlayerTest, ADeadPlayersStepKeepsTheDeadCamera) {
  Cameras();
  // Set directly, without OnDie, so the camera change can only come from the step itself. The
  // second step shows that an already dead camera is kept.
  player_->Dead = true;
  player_->FixedUpdate();
  EXPECT_EQ(cameras_->GetCurrentCameraMode(), dead_);
  player_->FixedUpdate();
  EXPECT_EQ(cameras_->GetCurrentCameraMode(), dead_);
}

TEST_F(PlayerTest, ResurrectionResetsHealthStaminaCameraAndSubPanel) {
  Cameras();
  player_->Dead = true;
  player_->Health.Current = 0;
  player_->stats.stamina.Current = 0;
  // Starting from flight and the dead camera makes the return to Default and to the start mode
  // visible.
  player_->defMoveState = PlayerMoveState::Fly;
  cameras_->SetMode(Modes::Type::Dead);
  player_->Resurrect();
  EXPECT_FALSE(player_->Dead);
  EXPECT_FLOAT_EQ(player_->Health.Current, 800);
  EXPECT_FLOAT_EQ(player_->stats.stamina.Current, 100);
  EXPECT_EQ(cameras_->GetCurrentCameraMode(), start_);
  EXPECT_EQ(cameras_->CameraTarget.Get(), player_->transform());
  // Must be an assertion that stops the test, because back() on an empty vector is undefined.
  ASSERT_FALSE(start_->modes.empty());
  EXPECT_EQ(start_->modes.back(), "Default");
  EXPECT_EQ(player_->defMoveState, PlayerMoveState::Default);
}

TEST_F(PlayerTest, WalkingHalvesTheMoveUnlessWalkingIsTheDefault) {
  auto& in = Input::InputManager::Instance();
  auto set = [&](Input::InputType type, Input::InputValue value) {
    // A reference into the shared input manager, so the value written here is what the player's
    // step reads. Valid has to be set along with it.
    Input::Input& slot = in.GetInput(type);
    slot.Valid = true;
    slot.Value = value;
  };
  struct Case {
    bool walkByDefault, walk;
    float length;
  };
  // The walk input reverses the default: the move is halved when exactly one of the two flags is
  // set, and stays whole when both or neither are.
  const Case cases[] = {{false, false, 1}, {false, true, 0.5f}, {true, false, 0.5f}, {true, true, 1}};
  for (const Case& c : cases) {
    set(Input::InputType::Move, Vector2{0, 1});
    set(Input::InputType::Walk, c.walk);
    player_->WalkByDefault = c.walkByDefault;
    player_->FixedUpdate();
    EXPECT_NEAR(player_->move.Magnitude(), c.length, 1e-4f) << c.walkByDefault << c.walk;
  }
}

TEST_F(PlayerTest, FlyingTooHighHurtsAndRaisesTheBanner) {
  auto* banner = GameObject::Create("DangerIndicator")->AddComponent<Game::UI::DangerIndicator>();
  auto* text = GameObject::Create("Text", banner->transform())->AddComponent<Text>();
  banner->text = text;
  tw_.Frames(1);
  body_->SetUseGravity(false);
  player_->defMoveState = PlayerMoveState::Fly;
  // One metre above the limit, and one below it further down, so each step falls clearly on one
  // side.
  player_->transform()->SetPosition({0, controller_->MaxHigh + 1, 0});
  player_->FixedUpdate();
  EXPECT_TRUE(banner->isActive);
  EXPECT_EQ(text->text, Player::TooHighText);
  // Its first letter is the Cyrillic capital Es.
  EXPECT_EQ(std::string(Player::TooHighText), "You are too hight. \xD0\xA1ome down!");
  // A single step costs the damage rate × 0.02, not the whole rate.
  EXPECT_NEAR(player_->Health.Current, 800 - controller_->OverHighDamagePerTic * kDt, 1e-3f);
  player_->transform()->SetPosition({0, controller_->MaxHigh - 1, 0});
  player_->FixedUpdate();
  EXPECT_FALSE(banner->isActive);
}

TEST_F(PlayerTest, TheFlightSpeedsFollowTheSpeedStat) {
  struct Case {
    float mult, forward, back, sprint;
  };
  // The base speeds are 10 forward, 5 back and sideways, and 30 in a sprint, each multiplied by
  // the stat: 1.5 gives 15, 7.5 and 45.
  for (const Case& c : {Case{1, 10, 5, 30}, Case{1.5f, 15, 7.5f, 45}}) {
    player_->stats.upgradeValues = {Flat(StatsList::Health, 800), Flat(StatsList::Stamina, 100),
                                    Flat(StatsList::SuperFlySpeedMult, c.mult)};
    // The controller holds computed speeds, so new upgrade values take effect only after this
    // call.
    player_->UpdateStats();
    EXPECT_FLOAT_EQ(controller_->SuperFlySpeed, c.forward);
    EXPECT_FLOAT_EQ(controller_->SuperFlyBackwardsSpeed, c.back);
    EXPECT_FLOAT_EQ(controller_->SuperFlyStrafeSpeed, c.back);
    EXPECT_FLOAT_EQ(controller_->SuperFlySprintSpeed, c.sprint);
  }
}

TEST_F(PlayerTest, AWallSwitchesTheCameraToItsClimbParametersAndBack) {
  Cameras();
  cameras_->SetMode(start_);
  // Drops whatever was recorded while the mode was being activated, so the list below holds the
  // wall changes alone.
  start_->modes.clear();
  controller_->SetHasWall(true);
  controller_->SetHasWall(true);
  controller_->SetHasWall(false);
  // Three calls leave two entries: repeating the same wall state does not send the parameters
  // again.
  EXPECT_EQ(start_->modes, (std::vector<std::string>{"WallClimb", "Default"}));
}

TEST_F(PlayerTest, ResurrectionEndsAVaultAndTheFlightsHoldsAndCountsTheNextFlightStepNearWalls) {
  Cameras();
  // Set before the flight starts, since the start of the flight is what turns the invulnerability
  // on; the assertion below confirms it did.
  controller_->RDCollInvulOnFly = true;
  controller_->StartSuperFlying();
  ASSERT_TRUE(player_->RDCollInvul());
  controller_->animState = AnimState::Obstacle;
  controller_->ClimbStart();
  // Any direction other than zero will do; it stands for a wall touched in flight, which the
  // resurrection must forget.
  controller_->collisionNormal = {1, 0, 0};
  player_->Resurrect();
  EXPECT_EQ(controller_->animState, AnimState::Move);
  // Gravity and the collider must both be on again, or the revived player would float or pass
  // through things.
  EXPECT_TRUE(body_->UseGravity());
  EXPECT_TRUE(player_->collider->Enabled());
  EXPECT_FALSE(controller_->IsSuperFlying);
  EXPECT_FALSE(player_->RDCollInvul());
  EXPECT_FLOAT_EQ(controller_->collisionNormal.SqrMagnitude(), 0);
  EXPECT_TRUE(controller_->resetNearWalls);
}

}  // namespace
