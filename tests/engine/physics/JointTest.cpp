/*
 * Builds pairs of bodies held by hinge, fixed and character joints, drives them with forces and
 * torques over many steps, and checks that the joints allow only the motion they should. Two small
 * rigs, a turret and a hanging arm, set up bodies and joint together, while the other tests wire
 * theirs by hand. One side is often kinematic, so it acts as an unmoving reference and the other
 * body's pose can be read in world terms. The last tests cover how a joint ends: by breaking, or
 * by losing its connected body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Joints.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Removes gravity and angular drag, so that only joints and applied torques change the spin. The
// object must already have a Rigidbody, which MakeBox adds only for a mass above zero.
Rigidbody* Floating(GameObject* go) {
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  rb->SetMaxAngularVelocity(50);
  return rb;
}

// A turret on a hull: a hinge about up through the turret's centre.
struct Turret {
  // These pointers do not own anything. The objects belong to the world and outlive this struct,
  // so a test that builds several turrets has to destroy each pair itself.
  Rigidbody* hull;
  Rigidbody* tower;
  HingeJoint* hinge;
  Turret() {
    hull = Floating(MakeBox({0, 0, 0}, {3, 1, 5}, 20, "Hull"));
    tower = Floating(MakeBox({0, 1, 0}, {1.5f, 0.8f, 1.5f}, 5, "Tower"));
    // The hinge sits on the tower and names the hull as its other side, so the angle it reports is
    // the tower's turn relative to the hull.
    hinge = tower->gameObject()->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(hull);
    hinge->SetAxis({0, 1, 0});
  }
};

}  // namespace

TEST(HingeJointTest, TurnsFreelyAboutItsAxisOnlyAndReportsTheAngle) {
  PhysicsTestWorld w;
  Turret t;
  // A kinematic hull takes no reaction from the hinge, so the tower's angle against it equals its
  // heading in the world.
  t.hull->SetIsKinematic(true);
  // As a uniform box the tower's inertia about y is 5 / 12 * (1.5² + 1.5²) = 1.875. An impulse of
  // 2 gives about 1.07 rad/s, or near 30 degrees after 25 steps, well above the 10 asked for.
  t.tower->AddRelativeTorque({0, 2, 0}, ForceMode::Impulse);
  t.tower->AddTorque({3, 0, 0}, ForceMode::Impulse);  // the hinge refuses this one
  w.Steps(25);
  EXPECT_GT(t.hinge->Angle(), 10);
  EXPECT_GT(t.hinge->Velocity(), 10);
  EXPECT_NEAR(Vector3::Dot(t.tower->transform()->Up(), Vector3::Up()), 1, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(t.tower->Position(), {0, 1, 0}), 0, 1e-2f);
  // The angle is this body's turn about the world axis, positive by the right-hand rule... which, about
  // up, is the turn that takes forward toward right.
  Vector3 f = t.tower->transform()->Forward();
  // Forward (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90, so this heading has the same sign as
  // the hinge angle.
  EXPECT_NEAR(std::atan2(f.x, f.z) * Mathf::Rad2Deg, t.hinge->Angle(), 0.5f);
}

TEST(HingeJointTest, LimitsStopTheTurnEitherWay) {
  PhysicsTestWorld w;
  for (float sign : {1.0f, -1.0f}) {
    Turret t;
    t.hull->SetIsKinematic(true);
    t.hinge->SetUseLimits(true);
    t.hinge->SetLimits({-30, 45});
    for (int i = 0; i < 100; ++i) {
      // The torque is applied again every step, so at the end the tower is still being pressed
      // against its limit, not just passing by it.
      t.tower->AddTorque({0, 40 * sign, 0});
      w.Steps(1);
    }
    EXPECT_NEAR(t.hinge->Angle(), sign > 0 ? 45 : -30, 2.0f);
    Destroy(t.hull->gameObject());
    Destroy(t.tower->gameObject());
    // This step lets the old pair go before the next turret is built in the same place.
    w.Steps(1);
  }
  Turret bad;
  bad.hinge->SetLimits({50, 10});
  // A minimum above the maximum is refused with an error.
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "refusing limits [50, 10]"));
}

TEST(FixedJointTest, HoldsTwoBodiesTogetherUnderGravity) {
  PhysicsTestWorld w;
  MakeGround();
  Rigidbody* a = MakeBox({0, 3, 0}, {1, 1, 1}, 1, "A")->GetComponent<Rigidbody>();
  Rigidbody* b = MakeBox({1.5f, 3.5f, 0}, {1, 1, 1}, 1, "B")->GetComponent<Rigidbody>();
  b->gameObject()->AddComponent<FixedJoint>()->SetConnectedBody(a);
  w.Steps(150);
  // The offset is turned into A's own frame, so it should still read (1.5, 0.5, 0) however the
  // pair has tumbled.
  Vector3 offset = Quaternion::Inverse(a->Rotation()) * (b->Position() - a->Position());
  EXPECT_NEAR(offset.x, 1.5f, 0.02f);
  EXPECT_NEAR(offset.y, 0.5f, 0.02f);
  EXPECT_LT(a->Position().y, 1.5f);  // fell together
}

TEST(FixedJointTest, WithoutAConnectedBodyPinsToTheWorld) {
  PhysicsTestWorld w;
  GameObject* go = MakeBox({2, 5, 0}, {1, 1, 1}, 1);
  go->AddComponent<FixedJoint>();
  w.Steps(50);
  // One second of free fall would have cost almost 5 units, so staying at 5 shows that the joint
  // holds.
  EXPECT_NEAR(go->transform()->Position().y, 5, 0.01f);
}

namespace {

// A hanging upper arm under a fixed shoulder: anchored at its top, twisting about its length (down),
// swinging about x and z.
struct Arm {
  Rigidbody* shoulder;
  GameObject* arm;
  Rigidbody* rb;
  CharacterJoint* joint;
  Arm() {
    shoulder = MakeBox({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 5, "Shoulder")->GetComponent<Rigidbody>();
    shoulder->SetIsKinematic(true);
    arm = MakeBox({0, 4.25f, 0}, {0.2f, 1, 0.2f}, 1, "Arm");
    rb = arm->GetComponent<Rigidbody>();
    joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(shoulder);
    // The anchor is in the arm's own space: half a unit above its centre, at world y = 4.25 + 0.5
    // = 4.75. That is the underside of the shoulder, 5 - 0.25.
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetAxis({0, -1, 0});
    joint->SetSwingAxis({1, 0, 0});
    joint->SetSwingLimits(30, 30);
    joint->SetTwistLimits(-5, 25);
  }
  // The arm's turn about the joint axis by the right-hand rule.
  float Twist() const {
    // Keeps only the part of the rotation about the down axis, so swing does not leak into the
    // result. A pure 25 degree twist has w = cos 12.5 and 0.216 along the axis, and twice their
    // arctangent gives 25 back. The world rotation will do because the arm starts unrotated and
    // the shoulder never turns.
    Quaternion q = arm->transform()->Rotation();
    return 2 * std::atan2(Vector3::Dot({q.x, q.y, q.z}, Vector3::Down()), q.w) * Mathf::Rad2Deg;
  }
};

}  // namespace

TEST(CharacterJointTest, LimbSwingsWithinItsLimitAndStaysOnItsAnchor) {
  PhysicsTestWorld w;
  Arm a;
  for (int i = 0; i < 100; ++i) {
    // The point is recomputed each step so that the push stays on the arm's moving lower end.
    // Against a weight of about 10 N, 30 N there would lift the arm far beyond 30 degrees if
    // nothing limited it.
    a.rb->AddForceAtPosition({0, 0, 30}, a.arm->transform()->TransformPoint({0, -0.5f, 0}));
    w.Steps(1);
  }
  float swing = Vector3::Angle(-a.arm->transform()->Up(), Vector3::Down());
  EXPECT_NEAR(swing, 30, 4);
  Vector3 top = a.arm->transform()->TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(Vector3::Distance(top, {0, 4.75f, 0}), 0, 0.02f);
}

TEST(CharacterJointTest, TwistStopsAtEachOfItsLimits) {
  PhysicsTestWorld w;
  for (float sign : {1.0f, -1.0f}) {
    Arm a;
    for (int i = 0; i < 100; ++i) {
      a.rb->AddTorque(Vector3::Down() * (2 * sign));
      w.Steps(1);
    }
    // The two limits differ in size, so mixed-up signs or ends would show here.
    EXPECT_NEAR(a.Twist(), sign > 0 ? 25 : -5, 3) << sign;
    Destroy(a.arm);
    Destroy(a.shoulder->gameObject());
    w.Steps(1);
  }
}

TEST(JointBreak, BreaksPastItsForceRaisesItsEventAndRemovesItself) {
  PhysicsTestWorld w;
  Rigidbody* anchor = MakeBox({0, 5, 0}, {1, 1, 1}, 1, "Anchor")->GetComponent<Rigidbody>();
  anchor->SetIsKinematic(true);
  Rigidbody* load = MakeBox({0, 3.5f, 0}, {1, 1, 1}, 10, "Load")->GetComponent<Rigidbody>();
  auto* joint = load->gameObject()->AddComponent<FixedJoint>();
  joint->SetConnectedBody(anchor);
  joint->SetBreakForce(500);  // holds 10 kg (98 N) but not a hard pull
  // -1 marks that the event has not been heard, as a reported force would not be negative.
  float heard = -1;
  joint->jointBroken.Add([&heard](float f) { heard = f; });
  w.Steps(20);
  EXPECT_NEAR(load->Position().y, 3.5f, 0.02f);
  EXPECT_FALSE(joint->IsBroken());
  load->AddForce({0, -20000, 0});
  w.Steps(2);
  // The event passes on the break force that was set, not the much larger pull that broke the
  // joint.
  EXPECT_FLOAT_EQ(heard, 500);
  EXPECT_EQ(load->GetComponent<FixedJoint>(), nullptr);
  w.Steps(30);
  EXPECT_LT(load->Position().y, 2);
}

TEST(JointConnections, JointWaitsForItsBodiesAndGoesSlackWhenTheConnectedOneIsDestroyed) {
  PhysicsTestWorld w;
  GameObject* noBody = GameObject::Create("NoBody");
  noBody->AddComponent<HingeJoint>();
  w.Steps(2);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "HingeJoint 'NoBody' needs a Rigidbody"));
  Rigidbody* a = MakeBox({0, 5, 0}, {1, 1, 1}, 1, "A")->GetComponent<Rigidbody>();
  a->SetIsKinematic(true);
  Rigidbody* b = MakeBox({0, 3.5f, 0}, {1, 1, 1}, 1, "B")->GetComponent<Rigidbody>();
  b->gameObject()->AddComponent<FixedJoint>()->SetConnectedBody(a);
  w.Steps(20);
  EXPECT_NEAR(b->Position().y, 3.5f, 0.02f);
  // A second joint on the same pair means that both must let go when the connected body is
  // destroyed. If either still held, the body would not fall below 2.
  auto* hinge = b->gameObject()->AddComponent<HingeJoint>();
  hinge->SetConnectedBody(a);
  w.Steps(1);
  Destroy(a->gameObject());
  w.Steps(30);
  EXPECT_LT(b->Position().y, 2);
  EXPECT_FLOAT_EQ(hinge->Angle(), 0);  // nothing left to measure against, and no stale body read
}
