/*
 * Drives the fly and vehicle camera modes through the camera manager and checks where the camera
 * ends up. The fixture builds a small world with a target, an input preset and a rig holding three
 * modes, starting in third person. A test then switches mode, moves the target a fixed step per
 * frame, and reads the camera's heading or the mode's own fields. Much of the timing is relative
 * to activation: the camera is held to the target's heading at first, so tests let that hold run
 * out before they look at automatic turning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>

#include "engine/core/Time.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/CameraManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/SpeedCameraModes.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/utils/Math.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/standins/CarDamage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using Game::Character::Input::InputType;

namespace {

constexpr float kStep = 0.02f;  // frames as long as the fixed step

// Supplies the reset input alone. The look input comes from the virtual axis the fixture creates,
// so a test can drive the two apart.
class ResetPreset : public Input::GameInput {
 public:
  bool reset = false;
  Input::InputPreset PresetType() const override { return Input::InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input::Input> inputs) override { SetInput(inputs, InputType::Reset, reset); }
};

// Zero is along +z and the angle grows toward +x, so a view along {1, 0, 0} has heading 1.5708.
float Heading(Vector3 v) { return std::atan2(v.x, v.z); }
float AngleBetween(float a, float b) { return std::fabs(std::remainder(a - b, 2 * 3.14159265f)); }
float Deg(float radians) { return radians * 57.29578f; }

class SpeedCameraTest : public ::testing::Test {
 protected:
  // The data folder is set before any component exists, and the objects are wired while activation
  // is suspended, so the manager already has its start mode and target when ResumeActivation lets
  // it run.
  SpeedCameraTest() {
    DataFolder::SetPath(dir_.Path());
    World& world = tw_.world();
    world.SuspendActivation();
    hub_ = GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
    auto* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
    preset_ = input->AddComponent<ResetPreset>();
    input->AddComponent<Input::InputManager>();
    target_ = GameObject::Create("Mover")->transform();
    auto* rig = GameObject::Create("Rig");
    auto* onFoot = GameObject::Create("ThirdPerson", rig->transform());
    onFoot->AddComponent<ThirdPersonConfig>();
    auto* start = onFoot->AddComponent<ThirdPersonCameraMode>();
    auto* car = GameObject::Create("Vehicle", rig->transform());
    carConfig_ = car->AddComponent<CarConfig>();
    vehicle_ = car->AddComponent<VehicleCameraMode>();
    auto* flight = GameObject::Create("Fly", rig->transform());
    flyConfig_ = flight->AddComponent<FlyConfig>();
    fly_ = flight->AddComponent<FlyCameraMode>();
    auto* camera = GameObject::Create("Main Camera", rig->transform());
    camera_ = camera->AddComponent<Camera>();
    manager_ = camera->AddComponent<CameraManager>();
    manager_->ActivateModeOnStart = start;
    manager_->CameraTarget = target_;
    world.ResumeActivation();
    // The axis keeps its last value from frame to frame, so a test that turns the camera has to
    // set it back to 0 itself.
    look_ = VirtualInput::Current()->CreateAxis("Horizontal_R");
  }
  // The folder path is global, so it is cleared for the next test. The body runs before the
  // members are destroyed, while the temporary folder still exists.
  ~SpeedCameraTest() override { DataFolder::SetPath({}); }

  // Moves the target at `velocity` for `seconds`, one fixed step a frame.
  void Move(Vector3 velocity, float seconds) {
    // Rounding matters because seconds / kStep can land just under a whole number: 0.06 s must
    // give 3 frames, not 2. The target moves before the frame runs, so the camera sees the new
    // position in that same frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) {
      target_->Translate(velocity * kStep, Space::World);
      tw_.Frames(1, kStep);
    }
  }
  float CameraHeading() const { return Heading(camera_->transform()->Forward()); }

  // Declared before the world so that it is destroyed after it; the folder outlives whatever the
  // world does while it is torn down.
  TestSupport::TempDir dir_;
  ScopedPrefs prefs_;
  TestWorld tw_;
  Game::Managers::GameManager* hub_ = nullptr;
  ResetPreset* preset_ = nullptr;
  Transform* target_ = nullptr;
  CarConfig* carConfig_ = nullptr;
  VehicleCameraMode* vehicle_ = nullptr;
  FlyConfig* flyConfig_ = nullptr;
  FlyCameraMode* fly_ = nullptr;
  Camera* camera_ = nullptr;
  CameraManager* manager_ = nullptr;
  std::shared_ptr<VirtualAxis> look_;
};

TEST_F(SpeedCameraTest, TheManagerSwitchesToBothModesByKind) {
  EXPECT_EQ(manager_->SetMode(Modes::Type::Fly), fly_);
  // A mode must pick up the config that sits on its own object, not that of a neighbour in the
  // rig.
  EXPECT_EQ(fly_->config.Get(), flyConfig_);
  EXPECT_EQ(manager_->SetMode(Modes::Type::ThirdPersonVehicle), vehicle_);
  EXPECT_EQ(vehicle_->config.Get(), carConfig_);
}

TEST_F(SpeedCameraTest, ActivationPlacesTheCameraByTheHeadingForASecondAndAResetForATenth) {
  for (CameraMode* mode : std::initializer_list<CameraMode*>{fly_, vehicle_}) {
    target_->SetEulerAngles({0, 90, 0});
    manager_->SetMode(mode, true);  // the fast blend is over before the hold ends
    // The look input is already on during the hold. At 0.9 s it must have had no effect, and at
    // 1.2 s it must show.
    look_->Update(0.3f);
    Move({}, 0.9f);
    EXPECT_LT(AngleBetween(CameraHeading(), 1.5708f), 1e-3) << static_cast<int>(mode->Type());
    Move({}, 0.3f);
    EXPECT_GT(AngleBetween(CameraHeading(), 1.5708f), 0.1f);  // then the look pad turns it
    look_->Update(0);
    preset_->reset = true;
    tw_.Frames(1, kStep);
    preset_->reset = false;
    // With the reset frame this makes 0.08 s, still inside the tenth of a second that a reset
    // holds the heading.
    Move({}, 0.06f);
    EXPECT_LT(AngleBetween(CameraHeading(), 1.5708f), 1e-3)
        << static_cast<int>(mode->Type()) << " " << mode->Target->Forward().x;
    // Brings the time since the reset to 0.18 s, so the target's next turn comes after the hold
    // has ended and must not carry the camera along.
    Move({}, 0.1f);
    target_->SetEulerAngles({0, 0, 0});
    Move({}, 0.1f);
    EXPECT_GT(AngleBetween(CameraHeading(), 0), 1);  // the tenth is over: the heading no longer holds it
  }
}

// The turn has two thresholds. It switches on above 20 km/h and stays on until the speed drops
// below 2, so a speed between them, such as 3 km/h, keeps whatever state came before.
TEST_F(SpeedCameraTest, FlyTurnsTowardsTheTravelFromAboveTwentyKmhAndKeepsTurningDownToTwo) {
  manager_->SetMode(fly_);
  const Vector3 east{25 / 3.6f, 0, 0};  // the target faces north, flies east
  Move(east, 1);
  ASSERT_LT(AngleBetween(CameraHeading(), 0), 1e-3);  // placed by the heading, then counting down
  float last = fly_->autoRotSpeed, heading = CameraHeading();
  for (int i = 0; i < 200; ++i) {
    Move(east, kStep);
    const float now = CameraHeading();
    // The turn rate may grow by at most a tenth per frame, with a small allowance so that it can
    // leave zero, and it is capped at 180 degrees a second.
    EXPECT_LE(fly_->autoRotSpeed, last * 1.1f + 1e-3f);
    EXPECT_LE(fly_->autoRotSpeed, 180.001f);
    EXPECT_LE(now, 1.5708f + 1e-3f);  // never past the travel direction
    EXPECT_GE(now, heading - 1e-4f);
    last = fly_->autoRotSpeed;
    heading = now;
  }
  EXPECT_LT(AngleBetween(CameraHeading(), 1.5708f), 1e-2);
  EXPECT_TRUE(fly_->autoCameraVelocityTurn);
  const Vector3 north{0, 0, 3 / 3.6f};  // slower than 20 but above 2 km/h: the turn follows north
  Move(north, 3);
  EXPECT_TRUE(fly_->autoCameraVelocityTurn);
  EXPECT_LT(AngleBetween(CameraHeading(), 0), 2e-2);
  // 1.5 km/h is under the lower threshold, so the flag drops and the heading stays north although
  // the target now moves east.
  Move({1.5f / 3.6f, 0, 0}, 0.5f);
  EXPECT_FALSE(fly_->autoCameraVelocityTurn);
  EXPECT_LT(AngleBetween(CameraHeading(), 0), 2e-2);  // and no longer follows east
}

TEST_F(SpeedCameraTest, FlyingSlowerThanTheTurnSpeedTheHeadingStaysAndThePitchFollowsTheClimb) {
  manager_->SetMode(fly_);
  const Vector3 climb{2, 1, 0};  // 8 km/h east, climbing at 26.6 degrees
  Move(climb, 5);
  EXPECT_LT(AngleBetween(CameraHeading(), 0), 1e-3);
  float x, y;
  // The second output is the elevation in radians, positive when the view rises. The climb gives
  // atan2(1, 2) = 0.464, or 26.6 degrees.
  Utils::Math::ToSpherical(camera_->transform()->Forward(), x, y);
  EXPECT_NEAR(Deg(y), Deg(std::atan2(1.0f, 2.0f)), 0.5f);
}

TEST_F(SpeedCameraTest, FlyRebuildsItsStoreOnEveryActivation) {
  manager_->SetMode(fly_);
  // A value set while the mode runs lasts until the mode is entered again; after the detour
  // through the vehicle mode the distance is back at 2.
  flyConfig_->SetFloat("Default", "Distance", 7);
  tw_.Frames(3, kStep);
  manager_->SetMode(vehicle_);
  manager_->SetMode(fly_);
  EXPECT_FLOAT_EQ(flyConfig_->GetFloat("Default", "Distance"), 2);
}

TEST_F(SpeedCameraTest, AVehicleCameraWaitsTwoAndAHalfSecondsThenTurnsAStandingCarAtTheMinimumRate) {
  manager_->SetMode(vehicle_);
  Move({}, 1.1f);
  target_->SetEulerAngles({0, 90, 0});
  // One frame of look input starts the wait anew. The heading must stay put for the 2.4 s that
  // follow and be turning by 2.6 s.
  look_->Update(0.01f);
  tw_.Frames(1, kStep);
  look_->Update(0);
  const float held = CameraHeading();
  Move({}, 2.4f);
  EXPECT_NEAR(CameraHeading(), held, 1e-4);
  Move({}, 0.2f);
  // Sampled once the turn is under way, so the next second is a full second of turning: 5 degrees
  // at the minimum rate.
  const float start = CameraHeading();
  Move({}, 1);
  EXPECT_NEAR(Deg(CameraHeading() - start), 5, 0.2f);
  EXPECT_FLOAT_EQ(vehicle_->autoRotSpeed, 5);
}

// From 1 to 50 km/h the rate is 0.5 + 179.5 * (kmh - 1) / 49: about 4.16 at 2 km/h, 88.4 at 25 and
// 180 at 50, where it stays. The 0.5 km/h row counts as standing and gets the flat 5, which is
// more than the moving car gets at 2 km/h.
TEST_F(SpeedCameraTest, TheVehicleTurnRateGrowsWithSpeedFromHalfADegreeToTheFullRateAtFifty) {
  struct Row {
    float kmh, rate;
  };
  for (const Row& row :
       {Row{0.5f, 5}, Row{2, 0.5f + 179.5f / 49}, Row{25, 0.5f + 179.5f * 24 / 49}, Row{50, 180}, Row{120, 180}}) {
    manager_->SetMode(vehicle_);
    Move({0, 0, row.kmh / 3.6f}, 3);
    EXPECT_NEAR(vehicle_->autoRotSpeed, row.rate, 0.05f) << row.kmh;
    // Leaving the mode makes the next SetMode a fresh activation, so no row inherits the rate of
    // the row before.
    manager_->SetMode(Modes::Type::ThirdPerson);
  }
}

TEST_F(SpeedCameraTest, AtAHundredKmhTheVehicleCameraStandsOnePointEightThreeDistancesBack) {
  manager_->SetMode(vehicle_);
  Move({0, 0, 100 / 3.6f}, 2);
  const float d = carConfig_->GetFloat("Distance");
  // The distance grows by 3 percent per metre a second: 100 km/h is 27.78 m/s, and 1 + 0.03 *
  // 27.78 = 1.83.
  EXPECT_NEAR(Vector3::Distance(camera_->transform()->Position(), vehicle_->cameraTarget), d * (1 + 0.03f * 27.78f),
              0.02f * d);
}

TEST_F(SpeedCameraTest, ABusAddsItsOwnOffsetInPlaceOfTheModesOffset) {
  auto* damage = target_->gameObject()->AddComponent<Game::Vehicle::CarDamage>();
  damage->camOffset = {0, 2, 0};
  carConfig_->SetVector3("Default", "TargetOffset", {0, 1, 0});
  vehicle_->offset = {0, 0.5f, 0};
  for (bool bus : {false, true}) {
    damage->bus = bus;
    manager_->SetMode(vehicle_);
    Move({}, 0.5f);
    // The config's offset of 1 counts in both cases. A car adds the mode's 0.5 for 1.5; a bus adds
    // its own 2 instead for 3. Adding both would give 3.5.
    EXPECT_NEAR(vehicle_->cameraTarget.y - vehicle_->targetPos.y, bus ? 3 : 1.5f, 1e-3) << bus;
    manager_->SetMode(Modes::Type::ThirdPerson);
  }
}

TEST_F(SpeedCameraTest, TheVehicleCameraSwapsTheBoatObjects) {
  // The first three fields set the scene, the other four are the state expected once the vehicle
  // mode is active. Having a Boat component is not enough: isBoat decides the swap, and driving
  // decides whether the body is released from being kinematic.
  struct Row {
    bool boat, isBoat, driving;
    bool kinematicOn, colliderOn, surfaceOn, waterOn;
  };
  auto* collider = GameObject::Create("BoatCollider");
  auto* surface = GameObject::Create("SurfaceSensor");
  hub_->boatCollider = collider;
  hub_->surfaceSensor = surface;
  const Row rows[] = {
      {true, true, true, false, true, false, true},
      {true, true, false, true, true, false, true},
      {true, false, false, true, false, true, false},
      {false, false, false, true, false, true, false},
  };
  for (const Row& row : rows) {
    auto* target = GameObject::Create("Target");
    auto* body = target->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    GameObject* water = GameObject::Create("WaterSensor");
    if (row.boat) {
      auto* boat = target->AddComponent<Game::Vehicle::Boat>();
      boat->isBoat = row.isBoat;
      boat->waterSensor = water;
    }
    hub_->playerIsDrivingBoat = row.driving;
    // The objects start in the opposite of the expected state, so a row passes only if the mode
    // really switches them.
    collider->SetActive(!row.colliderOn);
    surface->SetActive(!row.surfaceOn);
    water->SetActive(!row.waterOn && row.boat);
    manager_->SetCameraTarget(target->transform());
    manager_->SetMode(vehicle_);
    EXPECT_EQ(body->IsKinematic(), row.kinematicOn);
    EXPECT_EQ(collider->ActiveSelf(), row.colliderOn);
    EXPECT_EQ(surface->ActiveSelf(), row.surfaceOn);
    if (row.boat) {
      EXPECT_EQ(water->ActiveSelf(), row.waterOn);
    }
    manager_->SetMode(Modes::Type::ThirdPerson);
    // Leaving the mode makes a driven boat's body kinematic again. The collider goes off, the
    // surface sensor on and the water sensor off, whatever the row.
    EXPECT_EQ(body->IsKinematic(), row.boat && row.isBoat ? true : row.kinematicOn);
    EXPECT_FALSE(collider->ActiveSelf());
    EXPECT_TRUE(surface->ActiveSelf());
    EXPECT_FALSE(water->ActiveSelf() && row.boat);
  }
}

// A target that stands still has a zero velocity and so no direction; the results must be a
// neutral rotation and a level pitch, not NaN.
TEST(LookRotation, OfAZeroVectorIsTheIdentity) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  EXPECT_FLOAT_EQ(FlyCameraMode::FlightPitch(Vector3::Zero()), 0);
}

}  // namespace
