/*
 * Puts the hero at the wheel of a lent car, feeds throttle and steering, and checks what the
 * controller does with wheel torques, steering, gears, engine sound and the flooded engine. Driven
 * does the setup, and its SetKmh writes the body's velocity directly, so a test can pick an exact
 * speed, run one step and read the wheels. Longer runs of steps then confirm that the car really
 * moves that way. Worlds live one after another, never side by side, which is why some tests open
 * an inner block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "game/ui/hud/DangerIndicator.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

using namespace Engine;
using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;

namespace {

// A car on the plane with the hero at the wheel.
struct Driven {
  // The controller is fetched after entering, and the cast gives null if it is of another type.
  // The check on inVehicle is an EXPECT because gtest's ASSERT macros return from the function and
  // cannot be used in a constructor.
  explicit Driven(VehicleWorld& w, Vector3 at = {}) {
    car = w.LendCar(at);
    w.Steps(5);
    w.hub->InstantEnterVehicle(car);
    EXPECT_TRUE(w.hub->inVehicle);
    controller = dynamic_cast<CarController*>(car->controller.Get());
    body = car->GetMainRigidbody();
    w.Steps(10);  // settled on its wheels
  }
  float Kmh() const { return car->Speed(); }
  // Replaces the whole velocity, sideways and vertical parts included. 30 km/h becomes 8.33 m/s
  // along the nose; a negative value drives backwards.
  void SetKmh(float kmh) { body->SetVelocity(car->transform()->Forward() * (kmh / 3.6f)); }

  DrivableCar* car = nullptr;
  CarController* controller = nullptr;
  Rigidbody* body = nullptr;
};

}  // namespace

TEST(CarDriving, ReverseThrottleAtThirtyBrakesEveryWheelWithNoMotorTorque) {
  VehicleWorld w;
  Driven d(w);
  ASSERT_NE(d.controller, nullptr);
  d.SetKmh(30);
  w.Throttle(-1);
  w.Steps(1);
  EXPECT_TRUE(d.controller->isBraking);
  ASSERT_EQ(d.controller->wheels.size(), 4u);
  for (auto& wheel : d.controller->wheels) {
    // Braking by throttle uses PullForce as the brake torque, not the BrakeTorque constant that a
    // flooded engine applies.
    EXPECT_FLOAT_EQ(wheel->BrakeTorque(), CarController::PullForce);
    EXPECT_FLOAT_EQ(wheel->MotorTorque(), 0);
  }
  // The brake lights come on.
  for (auto& light : d.controller->carSpecific->Taillights) EXPECT_TRUE(light->ActiveSelf());
  w.Steps(40);
  // An upper bound and not zero, since the throttle is still held back and a car that has slowed
  // enough begins to reverse, giving a negative speed.
  EXPECT_LT(d.Kmh(), 5);
}

TEST(CarDriving, ReverseThrottleAtWalkingPaceDrivesBackwards) {
  VehicleWorld w;
  Driven d(w);
  d.SetKmh(0.5f);
  w.Throttle(-1);
  w.Steps(1);
  EXPECT_FALSE(d.controller->isBraking);
  for (auto& wheel : d.controller->wheels) {
    EXPECT_LT(wheel->MotorTorque(), 0);
    EXPECT_FLOAT_EQ(wheel->BrakeTorque(), 0);
  }
  // The lights follow braking, not reversing.
  for (auto& light : d.controller->carSpecific->Taillights) EXPECT_FALSE(light->ActiveSelf());
  w.Steps(50);
  EXPECT_LT(d.Kmh(), -5);
}

TEST(CarDriving, AtTopSpeedTheThrottlePullsNoMoreButSteeringAndStabilisationStay) {
  {
    VehicleWorld w;
    Driven d(w);
    EXPECT_FLOAT_EQ(d.controller->CalcMaxSpeed(false), 100);
    EXPECT_FLOAT_EQ(d.controller->CalcMaxSpeed(true), 50);
    // Clears what earlier steps left on the wheels, so a torque found after the next step was set
    // in that step.
    for (auto& wheel : d.controller->wheels) wheel->SetMotorTorque(0);
    d.SetKmh(101);
    w.Throttle(1);
    w.Steer(1);
    const float before = d.Kmh();
    w.Steps(1);
    for (auto& wheel : d.controller->wheels) EXPECT_FLOAT_EQ(wheel->MotorTorque(), 0);
    EXPECT_LE(d.Kmh(), before);
    EXPECT_GT(d.body->AngularVelocity().y, 0);
  }
  // In reverse the top speed is half: past 50 km/h backwards the throttle adds nothing. (One world
  // at a time: a world's teardown reaches the systems of the current one.)
  VehicleWorld w2;
  Driven r(w2);
  for (auto& wheel : r.controller->wheels) wheel->SetMotorTorque(0);
  r.SetKmh(-51);
  w2.Throttle(-1);
  w2.Steps(1);
  for (auto& wheel : r.controller->wheels) EXPECT_FLOAT_EQ(wheel->MotorTorque(), 0);
  // Back under the reverse limit of 50 the same throttle pulls again, which shows that the limit
  // held it back at 51.
  r.SetKmh(-40);
  w2.Steps(1);
  for (auto& wheel : r.controller->wheels) EXPECT_LT(wheel->MotorTorque(), 0);
}

TEST(CarDriving, PositiveHorizontalTurnsRightAndInReverseTheBodyTurnsAsItsWheelsSteer) {
  {
    VehicleWorld w;
    Driven d(w);
    w.Steer(1);
    w.Frames(1, kStep);
    for (auto& wheel : d.controller->steerWheels) EXPECT_FLOAT_EQ(wheel->SteerAngle(), 30);
    d.SetKmh(30);
    w.Throttle(0.3f);
    const float yaw0 = d.car->transform()->EulerAngles().y;
    w.Steps(25);
    // DeltaAngle takes the short way round, so a yaw going from 359 to 6 counts as 7 degrees and
    // not -353.
    const float turned = Mathf::DeltaAngle(yaw0, d.car->transform()->EulerAngles().y);
    EXPECT_GT(turned, 5);  // to the right
  }
  // Backwards with the wheels steered right, the nose swings left, and the steering torque agrees.
  VehicleWorld w2;
  Driven r(w2);
  w2.Steer(1);
  r.SetKmh(-15);
  w2.Throttle(-0.3f);
  const float back0 = r.car->transform()->EulerAngles().y;
  w2.Steps(25);
  EXPECT_LT(Mathf::DeltaAngle(back0, r.car->transform()->EulerAngles().y), -3);
  // The spin must share the sign of the turn, or the steering torque would be working against the
  // wheels.
  EXPECT_LT(r.body->AngularVelocity().y, 0);
}

TEST(CarDriving, StabilisationSettlesARollFaster) {
  // The anti-roll torque is a car body's; a helper applies it each step as the controller does.
  struct Stabiliser : Component {
    DrivableCar* car = nullptr;
    void FixedUpdate() override { car->ApplyStabilization(CarController::StabilizationForce * Time::DeltaTime()); }
  };
  auto settle = [](bool stabilised) {
    VehicleWorld w;
    DrivableCar* car = w.LendCar();
    car->ChangeSubstrate(false);
    w.Steps(30);
    // The car is assigned at once because FixedUpdate uses the pointer unchecked from the next
    // step on.
    if (stabilised) car->gameObject()->AddComponent<Stabiliser>()->car = car;
    Rigidbody* body = car->GetMainRigidbody();
    // Multiplied on the right, so the roll is about the car's own long axis whatever its heading.
    body->SetRotation(car->transform()->Rotation() * Quaternion::Euler(0, 0, 10));
    // Steps until the roll first falls below 1 degree; it never grows past the start meanwhile.
    for (int i = 1; i <= 60; ++i) {
      w.Steps(1);
      const float roll = std::abs(Mathf::DeltaAngle(0, car->transform()->EulerAngles().z));
      EXPECT_LT(roll, 10.5f);
      if (roll < 1) return i;
    }
    // One more than the loop can return, meaning the roll did not settle. The last check below
    // rules this out for the unaided car, so the comparison is between real settling times.
    return 61;
  };
  const int without = settle(false), with = settle(true);
  EXPECT_LT(with, without);
  EXPECT_LE(without, 60);
}

TEST(CarDriving, GearsStartAtZeroAndAnUpShiftHalvesThePull) {
  VehicleWorld w;
  Driven d(w);
  EXPECT_NEAR(d.controller->speedToNextGear, 14, 1e-4f);
  // 100 / (14 * 6) is about 1.19 s, or 60 steps. The step counts passed to hold below are chosen
  // around it.
  EXPECT_NEAR(d.controller->shiftGearTimeOut, 100 / (14.0f * 6), 1e-4f);
  w.Throttle(1);
  d.SetKmh(10);
  w.Steps(1);
  EXPECT_EQ(d.controller->currGear, 0);
  d.SetKmh(16);
  w.Steps(1);
  EXPECT_EQ(d.controller->currGear, 1);
  EXPECT_NEAR(d.controller->gearEffect, 0.5f, 0.05f);
  // Held at 16 km/h: the shift timer keeps gear 1 for its time-out, then gear 2 comes (each gear
  // reaches speedToNextGear further), and once that timer has run out too the pull recovers.
  auto hold = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      // Set again before each step, since the open throttle would otherwise speed the car up and
      // change the gear by itself.
      d.SetKmh(16);
      w.Steps(1);
    }
  };
  hold(50);
  EXPECT_EQ(d.controller->currGear, 1);
  hold(20);
  EXPECT_EQ(d.controller->currGear, 2);
  // Gear 2 came around step 60 of the 70 held so far, so these 65 steps take it about 1.5 s in,
  // past its own time-out. The pull is then rising but, as the checks show, not yet back to 1.
  hold(65);
  const float effect = d.controller->gearEffect;
  hold(10);
  EXPECT_EQ(d.controller->currGear, 2);
  EXPECT_GT(d.controller->gearEffect, effect);
  EXPECT_LT(d.controller->gearEffect, 1);
}

TEST(CarDriving, WithoutThrottleThePitchSinksToIdleAndRisesBackWithIt) {
  VehicleWorld w;
  Driven d(w);
  AudioSource* engine = d.controller->EngineAudioSource.Get();
  ASSERT_NE(engine, nullptr);
  w.Throttle(1);
  w.Steps(60);
  const float driving = engine->Pitch();
  EXPECT_GT(driving, 0.45f);
  w.Throttle(0);
  w.Steps(60);
  // The idle pitch depends on the gear, which is read after coasting because it may have dropped
  // meanwhile.
  const float lowest = d.controller->currGear >= 2 ? 0.45f : 0.4f;
  EXPECT_NEAR(engine->Pitch(), lowest, 0.02f);
  w.Throttle(1);
  w.Steps(60);
  EXPECT_GT(engine->Pitch(), lowest + 0.1f);
}

TEST(CarDriving, ACarDeepInWaterDrownsItsEngineAndShowsTheBanner) {
  VehicleWorld w;
  Driven d(w);
  auto* water = GameObject::Create("Lake");
  water->SetLayer(Content::Layer::Water);
  water->transform()->SetPosition({0, 2, 0});
  auto* volume = water->AddComponent<BoxCollider>();
  volume->SetSize({20, 6, 20});
  volume->SetCenter({0, -3, 0});
  volume->SetIsTrigger(true);
  auto* banner = GameObject::Create("DangerIndicator")->AddComponent<Game::UI::DangerIndicator>();
  // The throttle stays open throughout, so the brake torque below shows the flooded engine
  // overriding the input.
  w.Throttle(1);
  w.Steps(40);
  EXPECT_TRUE(d.car->DeepInWater);
  EXPECT_FALSE(d.controller->engineEnabled);
  EXPECT_TRUE(banner->isActive);
  EXPECT_TRUE(w.log().Contains(LogLevel::Info, "Danger: You are drowning."));
  for (auto& wheel : d.controller->wheels) EXPECT_FLOAT_EQ(wheel->BrakeTorque(), CarController::BrakeTorque);
  EXPECT_FALSE(d.controller->EngineAudioSource->IsPlaying());
  // Out of the lake, the engine answers again and the banner goes.
  d.body->SetPosition({60, 0.3f, 0});
  w.Steps(40);
  EXPECT_FALSE(d.car->DeepInWater);
  EXPECT_TRUE(d.car->IsAbleToEnter());
  EXPECT_TRUE(d.controller->engineEnabled);
  EXPECT_FALSE(banner->isActive);
}

TEST(CarDriving, AnUnconfiguredTopSpeedStatLeavesNoGearsAndOneErrorLine) {
  VehicleWorld w(1, false);
  Driven d(w);
  EXPECT_EQ(w.log().Count(LogLevel::Error), 1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "DrivingMaxSpeed"));
  EXPECT_FLOAT_EQ(d.controller->speedToNextGear, 0);
  // The time-out divides by speedToNextGear, so a zero there needs its own case; computing it
  // would give an infinite or undefined number that could spread to the pull and the position,
  // hence the finite checks below.
  EXPECT_FLOAT_EQ(d.controller->shiftGearTimeOut, 0);
  const float pitch = d.controller->EngineAudioSource->Pitch();
  w.Throttle(1);
  d.SetKmh(20);
  w.Steps(30);
  EXPECT_EQ(d.controller->currGear, 0);
  EXPECT_FLOAT_EQ(d.controller->EngineAudioSource->Pitch(), pitch);
  EXPECT_TRUE(std::isfinite(d.controller->gearEffect));
  EXPECT_TRUE(d.car->transform()->Position().IsFinite());
  // No top speed: the throttle pulls nothing.
  EXPECT_LT(d.Kmh(), 20);
  // Counted again after the steps: the error is logged once, not each time the stat is needed.
  EXPECT_EQ(w.log().Count(LogLevel::Error), 1);
}
