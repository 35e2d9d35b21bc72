/*
 * Drives a simulated four-wheeled car on flat ground and over a hump, then checks a lone wheel
 * without a body and the friction curve by itself. The driving tests create the physics world
 * first, then the ground and the car, and step the world so the suspension settles before they
 * apply torque. Torque, brake and steering stay set until changed, so a test sets them once, steps
 * on, and reads the result from the body, the transforms and the wheels. Bounds are loose where
 * the motion is hard to predict and tight where geometry fixes the answer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A 1200 kg box car on four wheels of 0.35 m; front wheels first (left, right), then the rear.
struct Car {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  // Order matters: Steer turns indices 0 and 1, and the tests read 0 as a front wheel and 2 as a
  // rear one.
  std::array<WheelCollider*, 4> wheels{};

  // At the default height of 0.6 the wheels already touch: 0.6 - 0.3 of suspension - 0.35 of
  // radius puts their undersides 0.05 m below ground level, so the springs start slightly
  // compressed instead of the car dropping.
  explicit Car(Vector3 position = {0, 0.6f, 0}, float yaw = 0) {
    root = GameObject::Create("Car");
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    body = root->AddComponent<Rigidbody>();
    body->SetMass(1200);
    body->SetDrag(0.5f);
    body->SetAngularDrag(0.5f);
    GameObject* hull = GameObject::Create("Hull", root->transform());
    hull->transform()->SetLocalPosition({0, 0.4f, 0});
    hull->AddComponent<BoxCollider>()->SetSize({1.8f, 0.8f, 4});
    // Level with the wheel mounts and midway between them, so the load splits evenly. It is also
    // 0.4 m below the hull's centre, which lessens roll in turns and pitch over the hump.
    body->SetCenterOfMass({0, 0, 0});
    const Vector3 spots[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
      GameObject* w = GameObject::Create(names[i], root->transform());
      w->transform()->SetLocalPosition(spots[i]);
      auto* wc = w->AddComponent<WheelCollider>();
      wc->SetRadius(0.35f);
      wc->SetSuspensionDistance(0.3f);
      wheels[static_cast<std::size_t>(i)] = wc;
    }
  }
  // Torque is per wheel: Motor(300) puts 1200 N m into the car.
  void Motor(float torque) {
    for (auto* w : wheels) w->SetMotorTorque(torque);
  }
  void Brake(float torque) {
    for (auto* w : wheels) w->SetBrakeTorque(torque);
  }
  void Steer(float degrees) {
    wheels[0]->SetSteerAngle(degrees);
    wheels[1]->SetSteerAngle(degrees);
  }
  // Signed: negative in reverse, and sideways sliding adds nothing.
  float ForwardSpeed() const { return Vector3::Dot(body->Velocity(), root->transform()->Forward()); }
  // atan2(x, z) of the forward direction: positive to the right.
  float Heading() const {
    // The angle wraps at 180 degrees, so its sign shows the turn's direction only until the car
    // has turned half way round.
    Vector3 f = root->transform()->Forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  }
  // Cosine of the tilt: 1 is level, 0.97 about 14 degrees, 0.95 about 18.
  float Upright() const { return Vector3::Dot(root->transform()->Up(), Vector3::Up()); }
  int Grounded() const {
    int n = 0;
    for (auto* w : wheels) n += w->IsGrounded();
    return n;
  }
};

}  // namespace

TEST(WheelCar, SettlesOnItsSuspensionWithTheLoadSharedByTheWheels) {
  PhysicsTestWorld w;
  GameObject* ground = MakeGround();
  Car car;
  w.Steps(150);
  EXPECT_EQ(car.Grounded(), 4);
  EXPECT_NEAR(car.ForwardSpeed(), 0, 0.01f);
  float total = 0;
  for (auto* wheel : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    total += hit.force;
  }
  // The springs together must hold up the weight, 11772 N, within about 353 N.
  EXPECT_NEAR(total, 1200 * 9.81f, 1200 * 9.81f * 0.03f);
  // Each spring carries a quarter: compressed 2943 / 35000 = 0.084 m, so the wheel centre rides
  // 0.216 m below its top and the car's origin 0.566 m above the ground.
  Vector3 pose;
  Quaternion rot;
  car.wheels[0]->GetWorldPose(pose, rot);
  EXPECT_NEAR(pose.y, 0.35f, 0.01f);
  EXPECT_NEAR(car.root->transform()->Position().y, 0.566f, 0.02f);
  EXPECT_NEAR(car.Upright(), 1, 1e-4f);
}

TEST(WheelCar, AcceleratesToASteadySpeedAndBrakesToRest) {
  PhysicsTestWorld w;
  MakeGround();
  Car car;
  w.Steps(50);
  car.Motor(300);
  w.Steps(400);
  float at8 = car.ForwardSpeed();
  w.Steps(100);
  float at10 = car.ForwardSpeed();
  // Drive 4 * 300 / 0.35 N against drag and rolling: about 5.4 m/s.
  EXPECT_GT(at10, 4.5f);
  EXPECT_LT(at10, 6.5f);
  // Two readings 100 steps apart that differ by under 2 percent show a steady speed, not one
  // caught while passing through the range.
  EXPECT_NEAR(at8, at10, at10 * 0.02f);
  EXPECT_NEAR(car.root->transform()->Position().x, 0, 0.1f);
  EXPECT_NEAR(car.Heading(), 0, 1.0f);
  // Rolling wheels turn at speed / radius.
  EXPECT_NEAR(car.wheels[2]->Rpm(), at10 / 0.35f * 60 / (2 * Mathf::PI), 5);
  WheelHit hit;
  ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
  EXPECT_NEAR(hit.forwardSlip, 0, 0.05f);
  EXPECT_NEAR(hit.forwardDir.z, 1, 1e-3f);
  EXPECT_NEAR(hit.sidewaysDir.x, 1, 1e-3f);

  car.Motor(0);
  car.Brake(2000);
  w.Steps(150);
  EXPECT_NEAR(car.ForwardSpeed(), 0, 0.05f);
  Vector3 stopped = car.root->transform()->Position();
  w.Steps(100);
  // Low speed alone could hide a slow creep, so the position is compared over another 100 steps.
  EXPECT_LT(Vector3::Distance(car.root->transform()->Position(), stopped), 0.02f);
  EXPECT_NEAR(car.Upright(), 1, 1e-3f);
}

TEST(WheelCar, ReversesWithNegativeTorqueAndCoastsDownWithoutIt) {
  PhysicsTestWorld w;
  MakeGround();
  Car car;
  w.Steps(50);
  car.Motor(-300);
  w.Steps(150);
  EXPECT_LT(car.ForwardSpeed(), -2);
  EXPECT_LT(car.wheels[0]->Rpm(), 0);
  car.Motor(0);
  float before = car.ForwardSpeed();
  w.Steps(50);
  // Both speeds are negative, so greater means slower. The next check makes sure the car is still
  // rolling backward and was not pushed past rest.
  EXPECT_GT(car.ForwardSpeed(), before);  // slowing down
  EXPECT_LT(car.ForwardSpeed(), 0);
}

struct SteerCase {
  float steer;
  float sign;  // of the heading change and of the sideways drift
};

class WheelSteering : public ::testing::TestWithParam<SteerCase> {};

// Positive steer turns the front wheels toward +x, which in this frame is to the right: the car
// turns right (its heading, atan2(x, z), grows), as a positive rotation about up does.
TEST_P(WheelSteering, PositiveSteerTurnsRight) {
  PhysicsTestWorld w;
  MakeGround();
  Car car;
  w.Steps(50);
  car.Motor(250);
  w.Steps(100);
  car.Steer(GetParam().steer);
  w.Steps(150);
  // Multiplying by the sign lets one bound serve both cases: a heading of -30 with sign -1 gives
  // 30, which passes.
  EXPECT_GT(car.Heading() * GetParam().sign, 20);
  EXPECT_GT(car.root->transform()->Position().x * GetParam().sign, 1);
  EXPECT_GT(car.Upright(), 0.95f);
  EXPECT_EQ(car.Grounded(), 4);
  Vector3 pose;
  Quaternion rot;
  car.wheels[0]->GetWorldPose(pose, rot);
  // The axle turns with the steering; the roll turns about the axle and leaves it be.
  Vector3 axle = rot * Vector3::Right();
  Vector3 carRight = car.root->transform()->Right();
  // Measured from the car's own right about its own up, so the car's heading and tilt cancel out
  // and the steer angle is left.
  EXPECT_NEAR(Vector3::SignedAngle(carRight, axle, car.root->transform()->Up()), GetParam().steer, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Signs, WheelSteering, ::testing::Values(SteerCase{20, 1}, SteerCase{-20, -1}));

TEST(WheelCar, StaysUprightWithItsWheelsDownOverABump) {
  PhysicsTestWorld w;
  MakeGround();
  // A hump across the road, 0.15 m high and a metre long.
  GameObject* hump = GameObject::Create("Hump");
  // The top is at -0.35 + 0.5 = 0.15 m; the rest of the round section is sunk in the ground.
  hump->transform()->SetPosition({0, -0.35f, 10});
  auto* cap = hump->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(8);
  cap->SetDirection(0);
  Car car;
  w.Steps(50);
  car.Motor(300);
  float lowest = 1;
  int airborneSteps = 0;
  bool climbed = false;
  // Stepped singly because the tilt and any loss of contact may last just a few steps and be over
  // by the end.
  for (int i = 0; i < 300; ++i) {
    w.Steps(1);
    lowest = std::min(lowest, car.Upright());
    airborneSteps += car.Grounded() < 4;
    Vector3 p;
    Quaternion q;
    car.wheels[0]->GetWorldPose(p, q);
    // The wheel centre rides at 0.35 on the flat and 0.50 on the crest, so 0.45 proves the car
    // went over the hump.
    climbed = climbed || p.y > 0.45f;
  }
  EXPECT_TRUE(climbed);
  // At 14 the rear axle, 1.4 behind the origin, is at 12.6 and well past the hump.
  EXPECT_GT(car.root->transform()->Position().z, 14);
  EXPECT_GT(lowest, 0.97f);
  EXPECT_LT(airborneSteps, 15);
  EXPECT_EQ(car.Grounded(), 4);
  EXPECT_NEAR(car.root->transform()->Position().x, 0, 0.2f);
}

TEST(WheelCar, LiftedWheelsLeaveTheGroundAndSpinFreely) {
  PhysicsTestWorld w;
  MakeGround();
  Car car;
  w.Steps(50);
  // Kinematic, so gravity does not pull the car down again while the wheels are tested in the air.
  car.body->SetIsKinematic(true);
  car.body->SetPosition({0, 3, 0});
  car.Motor(100);
  w.Steps(10);
  EXPECT_EQ(car.Grounded(), 0);
  WheelHit hit;
  EXPECT_FALSE(car.wheels[0]->GetGroundHit(hit));
  EXPECT_GT(car.wheels[0]->Rpm(), 10);
  Vector3 pose;
  Quaternion rot;
  car.wheels[0]->GetWorldPose(pose, rot);
  EXPECT_NEAR(pose.y, 3 - 0.3f, 1e-3f);  // fully out
  // The motor torque of 100 is still set; the stronger brake must hold the wheel against it.
  car.Brake(1000);
  w.Steps(10);
  EXPECT_NEAR(car.wheels[0]->Rpm(), 0, 1e-3f);
}

TEST(WheelCar, ParkedCarSleepsAndWakesForTheMotor) {
  PhysicsTestWorld w;
  MakeGround();
  Car car;
  w.Steps(250);
  // Asserted, since waking would prove nothing if the car had not slept.
  ASSERT_TRUE(car.body->IsSleeping());
  EXPECT_EQ(car.Grounded(), 4);
  car.Motor(300);
  w.Steps(20);
  EXPECT_FALSE(car.body->IsSleeping());
  EXPECT_GT(car.ForwardSpeed(), 0.5f);
}

TEST(WheelCollider, NeedsABodyAndRefusesBadSettings) {
  PhysicsTestWorld w;
  auto* loose = GameObject::Create("Loose")->AddComponent<WheelCollider>();
  w.Steps(3);
  // Three steps but one warning: it is not repeated each step.
  EXPECT_EQ(w.log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(w.log().Contains("WheelCollider 'Loose' needs a Rigidbody"));
  EXPECT_FALSE(loose->IsGrounded());
  loose->SetRadius(-1);
  // NaN compares false with everything, so a plain range test such as x < 0 would let it through.
  loose->SetSpring(std::nanf(""));
  loose->SetWheelMass(0);
  loose->SetBrakeTorque(-5);
  loose->SetSteerAngle(std::numeric_limits<float>::infinity());
  // One error for each of the five refused settings; the radius and steer angle read below keep
  // their earlier values.
  EXPECT_EQ(w.log().Count(LogLevel::Error), 5);
  EXPECT_FLOAT_EQ(loose->Radius(), 0.5f);
  EXPECT_FLOAT_EQ(loose->SteerAngle(), 0);
  // Wheels have no shape: rays and overlaps pass them by.
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());
}

TEST(WheelFriction, CurveRisesToItsExtremumAndSettlesOnItsAsymptote) {
  WheelFrictionCurve c;
  EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 0.5f);
  // The sign of the slip is dropped: -0.4 gives the peak, +1.
  EXPECT_FLOAT_EQ(c.Evaluate(-0.4f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.6f), 0.75f);
  EXPECT_FLOAT_EQ(c.Evaluate(2), 0.5f);
  // Stiffness scales the result: 0.5 * 2 = 1 at the same slip.
  c.stiffness = 2;
  EXPECT_FLOAT_EQ(c.Evaluate(2), 1.0f);
}
