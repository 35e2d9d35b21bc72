/*
 * Checks rigid body behaviour against values worked out by hand: falling, forces and torques, drag
 * and constraints, moving and teleporting, mass and inertia, sleep, refused input and
 * repeatability. Each scene starts with a PhysicsTestWorld, then places objects, queues forces or
 * sets state, and advances by fixed steps of 0.02 s before reading velocities and positions back.
 * Order matters throughout, since several tests look at the body both before and after the step
 * that applies a change. FloatingBody supplies the bodies for cases where gravity would blur the
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Notes the fixed step of its first collision.
struct LandingWatch : Component {
  // Stays -1 until the first contact, so a ball that never lands fails the lower bound of the
  // landing test rather than passing by accident.
  std::int64_t landedAt = -1;
  float heightAtLanding = 0;
  void OnCollisionEnter(const Collision&) override {
    // Later contacts, such as those after a bounce, must not overwrite the first landing.
    if (landedAt >= 0) return;
    landedAt = Time::State().fixedStepCount;
    heightAtLanding = transform()->Position().y;
  }
};

// Makes a sphere of radius 0.5 on which only the test's own forces act. Angular drag is set to
// zero and the spin limit raised to 1000 so that neither alters the angular velocities the tests
// compute; a test that wants a limit sets it again afterwards.
Rigidbody* FloatingBody(Vector3 position = {}, float mass = 2) {
  GameObject* go = MakeSphere(position, 0.5f, mass);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  rb->SetMaxAngularVelocity(1000);
  return rb;
}

bool Finite(Vector3 v) { return v.IsFinite(); }

}  // namespace

TEST(RigidbodyFall, BallDroppedOnPlaneLandsWhenFreeFallSaysAndComesToRest) {
  PhysicsTestWorld w;
  MakeGround();
  GameObject* ball = MakeSphere({0, 5.5f, 0}, 0.5f, 1, "Ball");
  auto* watch = ball->AddComponent<LandingWatch>();
  // 80 steps are 1.6 s, enough for the fall of about 1 s with some time to spare.
  w.Steps(80);
  // Five metres of free fall take sqrt(2 * 5 / 9.81) = 1.0096 s, that is step 50.5 of 0.02 s.
  ASSERT_GE(watch->landedAt, 50);
  EXPECT_LE(watch->landedAt, 52);
  EXPECT_NEAR(watch->heightAtLanding, 0.5f, 0.06f);
  // Another 2 s let any bounce die out before the ball is expected to be at rest, its centre one
  // radius above the plane.
  w.Steps(100);
  EXPECT_NEAR(ball->transform()->Position().y, 0.5f, 0.01f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0.0f, 0.01f);
}

TEST(RigidbodyFall, GravitySwitchAndWorldGravity) {
  PhysicsTestWorld w;
  Rigidbody* off = MakeSphere({0, 10, 0}, 0.5f, 1)->GetComponent<Rigidbody>();
  off->SetUseGravity(false);
  Rigidbody* on = MakeSphere({5, 10, 0}, 0.5f, 1)->GetComponent<Rigidbody>();
  w.Steps(10);
  EXPECT_FLOAT_EQ(off->Position().y, 10);
  // Ten steps make 0.2 s, so the speed is 9.81 * 0.2 = 1.962 downwards.
  EXPECT_NEAR(on->Velocity().y, -9.81f * 0.2f, 1e-4f);
  Physics::SetGravity({0, 0, 5});
  // Read after gravity is switched but before the next step, so the difference covers one step
  // under the new gravity alone: z gains 5 * 0.02 = 0.1 and y keeps the speed it had.
  Vector3 before = on->Velocity();
  w.Steps(1);
  EXPECT_NEAR(on->Velocity().z - before.z, 5 * kStep, 1e-5f);
  EXPECT_NEAR(on->Velocity().y, before.y, 1e-5f);
}

// Pairs a force mode with the velocity change it should give. Both the linear and the torque suite
// use it; for torque the expected value is an angular velocity change from a torque of 1.
struct ForceCase {
  ForceMode mode;
  float expected;  // velocity change of a 2 kg body from 10 units in one 0.02 s step
};

class LinearForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(LinearForceModes, ChangeVelocityByTheExpectedAmountInOneStep) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 2);
  rb->AddForce({10, 0, 0}, GetParam().mode);
  EXPECT_FLOAT_EQ(rb->Velocity().x, 0);  // nothing before the step
  w.Steps(1);
  EXPECT_NEAR(rb->Velocity().x, GetParam().expected, 1e-4f);
  // If the force were kept, the second step would double the velocity.
  w.Steps(1);  // applied once, then cleared
  EXPECT_NEAR(rb->Velocity().x, GetParam().expected, 1e-4f);
}

// With force 10, mass 2 and a 0.02 s step: Force gives 10 / 2 * 0.02 = 0.1, Acceleration leaves
// out the mass for 10 * 0.02 = 0.2, Impulse leaves out the time for 10 / 2 = 5, and VelocityChange
// leaves out both for 10.
INSTANTIATE_TEST_SUITE_P(Modes, LinearForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f}, ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

class TorqueModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(TorqueModes, ChangeAngularVelocityByTheExpectedAmountInOneStep) {
  PhysicsTestWorld w;
  // A 2 kg sphere of radius 0.5 has inertia 0.4 * 2 * 0.25 = 0.2; the torque is 1 this time.
  Rigidbody* rb = FloatingBody({}, 2);
  rb->AddTorque({0, 1, 0}, GetParam().mode);
  w.Steps(1);
  EXPECT_NEAR(rb->AngularVelocity().y, GetParam().expected, 1e-4f);
}

// The same four rules with inertia 0.2 in place of mass: 1 / 0.2 * 0.02 = 0.1, 1 * 0.02 = 0.02, 1
// / 0.2 = 5, and 1 unchanged.
INSTANTIATE_TEST_SUITE_P(Modes, TorqueModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f}, ForceCase{ForceMode::Acceleration, 0.02f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 1.0f}));

TEST(RigidbodyForces, ForcesOfOneFrameAccumulateAndApplyAtTheNextStep) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 1);
  rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  rb->AddForce({0, 2, 0}, ForceMode::VelocityChange);
  // On a 1 kg body an impulse of 1 adds 1 to the velocity, so different modes can be summed: x
  // becomes 1 + 1 = 2.
  rb->AddForce({1, 0, 0}, ForceMode::Impulse);
  // A frame shorter than the fixed step runs no physics: the forces wait.
  w.Frames(1, 0.01f);
  EXPECT_EQ(w.physics().StepCount(), 0);
  EXPECT_FLOAT_EQ(rb->Velocity().x, 0);
  // The two 0.01 s frames together fill one fixed step, so physics runs once and applies all three
  // forces.
  w.Frames(1, 0.01f);
  EXPECT_EQ(w.physics().StepCount(), 1);
  EXPECT_NEAR(rb->Velocity().x, 2, 1e-5f);
  EXPECT_NEAR(rb->Velocity().y, 2, 1e-5f);
}

TEST(RigidbodyForces, RelativeForcesAndTorquesUseTheBodysAxes) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 1);
  rb->SetRotation(Quaternion::Euler(0, 90, 0));  // forward now points along +x
  rb->AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
  rb->AddRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);  // about the body's right, now -z
  w.Steps(1);
  // Had the vectors been taken as world axes, the push would show up in z and the spin in x.
  EXPECT_NEAR(rb->Velocity().x, 1, 1e-4f);
  EXPECT_NEAR(rb->Velocity().z, 0, 1e-4f);
  EXPECT_NEAR(rb->AngularVelocity().z, -1, 1e-4f);
}

TEST(RigidbodyForces, ForceAtAPositionPushesAndTurns) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 2);
  // 1 N·s forward through a point 0.5 m to the right: the arm (0.5, 0, 0) × (0, 0, 1) = (0, -0.5, 0).
  rb->AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
  w.Steps(1);
  EXPECT_NEAR(rb->Velocity().z, 0.5f, 1e-4f);
  // The angular impulse of -0.5 divided by the inertia 0.2 gives -2.5.
  EXPECT_NEAR(rb->AngularVelocity().y, -0.5f / 0.2f, 1e-3f);
  // Point velocity is the body's velocity plus spin × arm: (0, -2.5, 0) × (0.5, 0, 0) adds 1.25
  // along z to the linear 0.5, making 1.75.
  EXPECT_NEAR(rb->GetPointVelocity({0.5f, 0, 0}).z, 0.5f + 2.5f * 0.5f, 1e-3f);
}

TEST(RigidbodyForces, ExplosionForceFallsOffLinearlyWithDistance) {
  PhysicsTestWorld w;
  // Spheres of radius 0.5 whose nearest points lie 0.5, 2.5 and 4.5 m from the blast; one beyond it.
  Rigidbody* near = FloatingBody({1, 0, 0}, 1);
  Rigidbody* mid = FloatingBody({3, 0, 0}, 1);
  Rigidbody* far = FloatingBody({5, 0, 0}, 1);
  Rigidbody* out = FloatingBody({7, 0, 0}, 1);
  // The radius is 6 and the distance is measured to the sphere's surface, not its centre, so the
  // impulses are 11, 7 and 3. The last sphere's surface is 6.5 m away, outside the radius, and
  // gets nothing.
  for (Rigidbody* rb : {near, mid, far, out}) rb->AddExplosionForce(12, {0, 0, 0}, 6, 0, ForceMode::Impulse);
  w.Steps(1);
  EXPECT_NEAR(near->Velocity().x, 12 * (1 - 0.5f / 6), 1e-3f);
  EXPECT_NEAR(mid->Velocity().x, 12 * (1 - 2.5f / 6), 1e-3f);
  EXPECT_NEAR(far->Velocity().x, 12 * (1 - 4.5f / 6), 1e-3f);
  EXPECT_FLOAT_EQ(out->Velocity().Magnitude(), 0);
  EXPECT_NEAR(near->Velocity().y, 0, 1e-4f);
}

TEST(RigidbodyForces, ExplosionUpwardsModifierLiftsAndRadiusZeroIsFullEverywhere) {
  PhysicsTestWorld w;
  Rigidbody* lifted = FloatingBody({3, 0, 0}, 1);
  Rigidbody* anywhere = FloatingBody({0, 0, 50}, 1);
  // An upwards modifier of 3 must tilt the push upwards while it still points away from the blast.
  // Only the signs and a modest lift are checked, not the exact split.
  lifted->AddExplosionForce(10, {0, 0, 0}, 10, 3, ForceMode::VelocityChange);
  // Radius 0 switches the falloff off, so a body 50 m away still receives the full 10.
  anywhere->AddExplosionForce(10, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
  w.Steps(1);
  EXPECT_GT(lifted->Velocity().y, 0.5f);
  EXPECT_GT(lifted->Velocity().x, 0);
  EXPECT_NEAR(anywhere->Velocity().z, 10, 1e-3f);
}

TEST(RigidbodyMotion, DragScalesVelocityEachStepAndMaxAngularVelocityCaps) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 1);
  rb->SetDrag(5);
  rb->SetVelocity({10, 0, 0});
  // Has to come before the spin is set, because FloatingBody left the limit at 1000 and 100 would
  // pass under it.
  rb->SetMaxAngularVelocity(2);
  rb->SetAngularVelocity({0, 100, 0});
  EXPECT_NEAR(rb->AngularVelocity().y, 2, 1e-5f);
  // The setter has already clamped the spin; this torque tries to exceed the limit through the
  // step instead, which must cap it as well.
  rb->AddTorque({0, 50, 0}, ForceMode::VelocityChange);
  w.Steps(1);
  // One step keeps 1 - 5 * 0.02 = 0.9 of the velocity, so 10 becomes 9.
  EXPECT_NEAR(rb->Velocity().x, 10 * (1 - 5 * kStep), 1e-4f);
  EXPECT_LE(rb->AngularVelocity().Magnitude(), 2 + 1e-4f);
}

TEST(RigidbodyMotion, FrozenAxesHoldAgainstGravityAndTorque) {
  PhysicsTestWorld w;
  Rigidbody* held = MakeSphere({0, 5, 0}, 0.5f, 1)->GetComponent<Rigidbody>();
  // This sphere keeps its gravity, so an unchanged height shows that the frozen axis holds. The
  // sideways push stays free: 20 steps at 1 m/s cover about 0.4 m.
  held->SetConstraints(RigidbodyConstraints::FreezePositionY);
  held->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  Rigidbody* upright = FloatingBody({5, 0, 0}, 1);
  upright->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  // Torque goes in about all three axes, but only the y part may survive.
  upright->AddTorque({3, 2, 3}, ForceMode::VelocityChange);
  w.Steps(20);
  EXPECT_FLOAT_EQ(held->Position().y, 5);
  EXPECT_GT(held->Position().x, 0.3f);
  Vector3 wv = upright->AngularVelocity();
  EXPECT_NEAR(wv.x, 0, 1e-5f);
  EXPECT_NEAR(wv.z, 0, 1e-5f);
  EXPECT_GT(wv.y, 1.0f);
  EXPECT_NEAR(Vector3::Dot(upright->transform()->Up(), Vector3::Up()), 1, 1e-4f);
  // FreezeRotation reports true only when all three rotation axes are frozen; here y is still
  // free.
  EXPECT_TRUE(upright->FreezeRotation() == false);
  upright->SetFreezeRotation(true);
  EXPECT_TRUE(upright->FreezeRotation());
  w.Steps(1);
  EXPECT_NEAR(upright->AngularVelocity().Magnitude(), 0, 1e-5f);
}

TEST(RigidbodyMotion, SettingPoseTeleportsAndMovePositionArrivesAtTheStep) {
  PhysicsTestWorld w;
  Rigidbody* rb = FloatingBody({}, 1);
  rb->SetPosition({3, 4, 5});
  EXPECT_EQ(rb->transform()->Position(), Vector3(3, 4, 5));
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({3, 10, 5}, Vector3::Down(), hit));  // queries see it at once
  rb->MovePosition({6, 4, 5});
  rb->MoveRotation(Quaternion::Euler(0, 30, 0));
  // The move is only a request until the next step, so the transform still shows the teleported
  // pose.
  EXPECT_EQ(rb->transform()->Position(), Vector3(3, 4, 5));
  w.Steps(1);
  EXPECT_EQ(rb->transform()->Position(), Vector3(6, 4, 5));
  EXPECT_TRUE(rb->Rotation() == Quaternion::Euler(0, 30, 0));
}

TEST(RigidbodyMotion, KinematicBodyIgnoresGravityAndForcesAndPushesWhatItMeets) {
  PhysicsTestWorld w;
  MakeGround();
  GameObject* pusher = MakeBox({-2, 0.5f, 0}, {1, 1, 1}, 1, "Pusher");
  auto* kin = pusher->GetComponent<Rigidbody>();
  kin->SetIsKinematic(true);
  kin->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Rigidbody* crate = MakeBox({0, 0.5f, 0}, {1, 1, 1}, 1, "Crate")->GetComponent<Rigidbody>();
  w.Steps(5);
  EXPECT_NEAR(pusher->transform()->Position().x, -2, 1e-5f);
  EXPECT_NEAR(pusher->transform()->Position().y, 0.5f, 1e-5f);
  for (int i = 1; i <= 50; ++i) {
    // A new target is needed before each step. Fifty moves of 0.04 m take the pusher from -2 to 0,
    // at 2 m/s.
    kin->MovePosition({-2 + 0.04f * static_cast<float>(i), 0.5f, 0});
    w.Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->Position().x, 0, 1e-4f);
  // The pusher's front face ends at x = 0.5, so a crate with a half width of 0.5 must have its
  // centre near 1; the bound leaves room for a little overlap.
  EXPECT_GT(crate->Position().x, 0.8f);
}

TEST(RigidbodyMass, CentreOfMassAndInertiaComeFromTheCollidersUntilSet) {
  PhysicsTestWorld w;
  GameObject* go = MakeBox({}, {1, 1, 1}, 6);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  w.Steps(1);
  // A solid 1 m cube of 6 kg: I = m / 6 about each axis.
  EXPECT_NEAR(rb->InertiaTensor().x, 1, 1e-4f);
  EXPECT_NEAR(rb->InertiaTensor().y, 1, 1e-4f);
  EXPECT_EQ(rb->CenterOfMass(), Vector3());
  // A second cube of the same size 2 m to the right moves the centre halfway.
  GameObject* part = GameObject::Create("Part", go->transform());
  part->transform()->SetLocalPosition({2, 0, 0});
  // The part has no Rigidbody of its own, so its collider counts towards the parent's body. The
  // mass stays 6 kg and is shared equally between two cubes of equal volume.
  part->AddComponent<BoxCollider>();
  w.Steps(1);
  EXPECT_NEAR(rb->CenterOfMass().x, 1, 1e-4f);
  EXPECT_NEAR(rb->WorldCenterOfMass().x, 1, 1e-4f);
  // Two 3 kg cubes 1 m from the centre: 2 * (3/6 + 3 * 1) about y and z, 2 * 3 / 6 about x.
  EXPECT_NEAR(rb->InertiaTensor().x, 1, 1e-3f);
  EXPECT_NEAR(rb->InertiaTensor().y, 7, 1e-3f);
  rb->SetCenterOfMass({0, -1, 0});
  rb->SetInertiaTensor({2, 3, 4});
  EXPECT_EQ(rb->CenterOfMass(), Vector3(0, -1, 0));
  EXPECT_NEAR(rb->InertiaTensor().z, 4, 1e-3f);
  // Resetting drops the values set by hand and returns to those derived from both colliders,
  // without needing a step.
  rb->ResetCenterOfMass();
  rb->ResetInertiaTensor();
  EXPECT_NEAR(rb->CenterOfMass().x, 1, 1e-4f);
  EXPECT_NEAR(rb->InertiaTensor().y, 7, 1e-3f);
}

// Set-up code reads the mass frame right after making a body, before any step, query or sync.
TEST(RigidbodyMass, MassFrameAndBoundsAreRightBeforeTheFirstStep) {
  PhysicsTestWorld w;
  GameObject* ball = MakeSphere({0, 3, 0}, 0.5f, 2);
  auto* rb = ball->GetComponent<Rigidbody>();
  // A solid sphere: I = 2/5 m r^2 = 0.2.
  EXPECT_NEAR(rb->InertiaTensor().x, 0.2f, 1e-4f);
  EXPECT_NEAR(rb->InertiaTensor().z, 0.2f, 1e-4f);
  Bounds b = rb->ColliderBounds();
  EXPECT_NEAR(b.center.y, 3, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);

  GameObject* box = MakeBox({10, 0, 0}, {1, 1, 1}, 4);
  GameObject* part = GameObject::Create("Part", box->transform());
  part->transform()->SetLocalPosition({2, 0, 0});
  part->AddComponent<BoxCollider>();
  auto* boxBody = box->GetComponent<Rigidbody>();
  EXPECT_NEAR(boxBody->CenterOfMass().x, 1, 1e-4f);
  // The two cubes together span x from -0.5 to 2.5 relative to the box, which is 3 m wide, so the
  // half extent is 1.5.
  EXPECT_NEAR(boxBody->ColliderBounds().extents.x, 1.5f, 1e-4f);
  EXPECT_EQ(boxBody->InertiaTensorRotation(), Quaternion::Identity());
}

TEST(RigidbodyMass, TiltedPartGivesATurnedInertiaFrame) {
  PhysicsTestWorld w;
  GameObject* go = GameObject::Create("Rod");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* rod = GameObject::Create("Shape", go->transform());
  rod->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
  // The long box is tilted 30 degrees inside an untilted body, so its principal axes cannot line
  // up with the body's own axes.
  rod->AddComponent<BoxCollider>()->SetSize({4, 0.2f, 0.2f});
  w.Steps(1);
  Quaternion r = rb->InertiaTensorRotation();
  EXPECT_FALSE(r == Quaternion::Identity());
  // Spinning about the rod's long axis stays a pure spin (no wobble) when the frame is right.
  rb->SetAngularVelocity(Quaternion::Euler(0, 0, 30) * Vector3(2, 0, 0));
  w.Steps(20);
  // Normalised because only the direction matters here. The expected axis is carried along by the
  // body's current rotation, and either sign of it is accepted.
  Vector3 axis = rb->AngularVelocity().Normalized();
  EXPECT_NEAR(
      std::fabs(Vector3::Dot(axis, go->transform()->Rotation() * (Quaternion::Euler(0, 0, 30) * Vector3::Right()))), 1,
      1e-3f);
}

TEST(RigidbodySleep, RestingBodySleepsAndWakesOnForceOrRequest) {
  PhysicsTestWorld w;
  MakeGround();
  Rigidbody* rb = MakeBox({0, 0.5f, 0}, {1, 1, 1}, 1)->GetComponent<Rigidbody>();
  w.Steps(200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  w.Steps(1);
  EXPECT_FALSE(rb->IsSleeping());
  // One step of gravity takes about 0.2 off the 5 m/s, leaving about 4.8.
  EXPECT_GT(rb->Velocity().y, 4);
  // The hop lasts about 2 * 5 / 9.81 = 1.02 s, or 51 steps; the remaining steps give the box time
  // to settle and fall asleep again.
  w.Steps(250);
  ASSERT_TRUE(rb->IsSleeping());
  // WakeUp and Sleep both take effect at once, with no step between the call and the check.
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
}

TEST(RigidbodySleep, BodyOnAStaticPlatformThatMovesAwayFalls) {
  PhysicsTestWorld w;
  GameObject* platform = MakeBox({0, -0.5f, 0}, {4, 1, 4}, 0, "Platform");
  Rigidbody* rb = MakeBox({0, 0.5f, 0}, {1, 1, 1}, 1)->GetComponent<Rigidbody>();
  w.Steps(200);
  // The box must really be asleep first, since the point is that moving the platform from under a
  // sleeping body wakes it.
  ASSERT_TRUE(rb->IsSleeping());
  platform->transform()->SetPosition({50, -0.5f, 0});
  // 30 steps are 0.6 s, a fall of nearly 1.8 m from height 0.5, and no ground lies below to stop
  // it.
  w.Steps(30);
  EXPECT_LT(rb->Position().y, 0);
}

// One call that must be refused. It receives the whole GameObject so that a case can reach either
// the Rigidbody or its collider.
struct BadInput {
  const char* name;
  void (*act)(GameObject*);
};

class RefusedInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RefusedInput, IsLoggedAndLeavesTheWorldFinite) {
  PhysicsTestWorld w;
  MakeGround();
  GameObject* go = MakeSphere({0, 2, 0}, 0.5f, 1);
  auto* rb = go->GetComponent<Rigidbody>();
  GetParam().act(go);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "refusing")) << GetParam().name;
  // Two seconds are plenty to fall from height 2. Coming to rest at 0.5 shows that the refused
  // value changed neither the motion nor the shape.
  w.Steps(100);
  EXPECT_TRUE(Finite(rb->Position()));
  EXPECT_TRUE(Finite(rb->Velocity()));
  EXPECT_NEAR(rb->Position().y, 0.5f, 0.02f) << GetParam().name;
  EXPECT_FLOAT_EQ(rb->Mass(), 1);
  EXPECT_FLOAT_EQ(go->GetComponent<SphereCollider>()->Radius(), 0.5f);
}

// Kept at namespace scope so the lambdas below can use these values without capturing; a lambda
// with captures would not convert to BadInput's plain function pointer.
const float kNaN = std::nanf("");
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(
        BadInput{"zero mass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(0); }},
        BadInput{"negative mass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(-3); }},
        BadInput{"NaN mass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(kNaN); }},
        BadInput{"NaN force",
                 [](GameObject* g) {
                   g->GetComponent<Rigidbody>()->AddForce({kNaN, 0, 0});
                 }},
        BadInput{"infinite torque",
                 [](GameObject* g) {
                   g->GetComponent<Rigidbody>()->AddTorque({0, kInf, 0});
                 }},
        BadInput{"NaN force position",
                 [](GameObject* g) {
                   // The force itself is valid here; the NaN point alone must be enough to refuse
                   // the call.
                   g->GetComponent<Rigidbody>()->AddForceAtPosition({1, 0, 0}, {kNaN, 0, 0});
                 }},
        BadInput{"NaN velocity",
                 [](GameObject* g) {
                   g->GetComponent<Rigidbody>()->SetVelocity({0, kNaN, 0});
                 }},
        BadInput{"NaN position",
                 [](GameObject* g) {
                   g->GetComponent<Rigidbody>()->SetPosition({kNaN, 0, 0});
                 }},
        BadInput{"NaN move",
                 [](GameObject* g) {
                   g->GetComponent<Rigidbody>()->MovePosition({0, kNaN, 0});
                 }},
        BadInput{"NaN explosion", [](GameObject* g) { g->GetComponent<Rigidbody>()->AddExplosionForce(kNaN, {}, 5); }},
        BadInput{"negative drag", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetDrag(-1); }},
        BadInput{"negative radius", [](GameObject* g) { g->GetComponent<SphereCollider>()->SetRadius(-1); }},
        BadInput{"NaN radius", [](GameObject* g) { g->GetComponent<SphereCollider>()->SetRadius(kNaN); }}),
    [](const ::testing::TestParamInfo<BadInput>& p) {
      // GoogleTest does not accept spaces in parameterised test names, so "zero mass" becomes
      // "zero_mass". The names must also stay unique within the suite.
      std::string n = p.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST(RigidbodyInput, NegativeBoxSizeAndBadCapsuleAxisAreRefused) {
  PhysicsTestWorld w;
  auto* box = GameObject::Create("B")->AddComponent<BoxCollider>();
  box->SetSize({1, -2, 1});
  // One bad component refuses the whole vector, so x and z are not applied separately and the size
  // stays at its default.
  EXPECT_EQ(box->Size(), Vector3(1, 1, 1));
  auto* cap = GameObject::Create("C")->AddComponent<CapsuleCollider>();
  cap->SetDirection(3);
  // Valid axes are 0, 1 and 2, so 3 is refused and the default 1 remains.
  EXPECT_EQ(cap->Direction(), 1);
  cap->SetHeight(-1);
  EXPECT_FLOAT_EQ(cap->Height(), 2);
  // Exactly one error for each of the three refused calls.
  EXPECT_EQ(w.log().Count(LogLevel::Error), 3);
}

namespace {

// Builds the pile in a world of its own, runs 3 s and returns the hash of the final state, so no
// run inherits anything from the one before. Only the starting x of box A varies.
std::uint64_t RunPile(float firstX) {
  PhysicsTestWorld w;
  MakeGround();
  MakeBox({firstX, 3, 0}, {1, 1, 1}, 1, "A");
  MakeBox({0.3f, 5, 0.2f}, {1, 1, 1}, 2, "B");
  MakeSphere({-0.2f, 7, 0.1f}, 0.4f, 1, "C");
  w.Steps(150);
  return w.world().StateHash();
}

}  // namespace

TEST(RigidbodyDeterminism, SameSceneSameHashAndOneChangeShows) {
  std::uint64_t a = RunPile(0);
  EXPECT_EQ(a, RunPile(0));
  // Guards against a hash that ignores the state: a constant would pass the equality check above
  // but fail here.
  EXPECT_NE(a, RunPile(0.1f));
}
