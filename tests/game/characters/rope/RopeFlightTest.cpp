/*
 * Follows a rope shot from the length of its ray and the choice of a target through take-off,
 * flight, landing or cancelling, and pulling, then checks the cooldown and the hidden buttons. The
 * fixture wires a weightless hero, a rope and the layer masks that decide whether a hit is flown
 * to, pulled in or blocks the shot. Tests that fire place their boxes, step the world so that
 * physics sees them, then shoot and read the controller's ropeState beside the rope's own state
 * and failShoot. Several later stages are entered by setting the target, ropeIsActive and
 * ropeState by hand, so they need no full shot first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/rope/Rope.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using AnimState = Game::Character::CharacterController::AnimState;
using RopeShootState = AnimationController::RopeShootState;

namespace {

// Layer indices, turned into masks with 1u << n. kSmallDynamic is part of the drag mask and is
// also given to the controller on its own.
constexpr int kWalls = 14, kDrag = 13, kGlass = 27, kSmallDynamic = 12;

class RopeFlightTest : public ::testing::Test {
 protected:
  RopeFlightTest() {
    Time::SetFixedDeltaTime(0.02f);
    GameObject* go = GameObject::Create("Hero");
    go->SetTag("Player");
    body = go->AddComponent<Rigidbody>();
    // Gravity would pull the hero off the origin while frames pass, and the rays and distances
    // below are worked out from there.
    body->SetUseGravity(false);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    go->AddComponent<Game::Character::SurfaceSensor>();
    auto* animator = go->AddComponent<Animator>();
    animator->SetAvatar(AnimationLibrary::GetAvatar("humanoid"));
    animator->SetRuntimeAnimatorController(AnimationLibrary::GetController("humanoid"));
    controller = go->AddComponent<AnimationController>();
    GameObject* ropeObject = GameObject::Create("Rope", go->transform());
    ropeObject->AddComponent<LineRenderer>()->SetSharedMaterial(RopeNamespace::Rope::CreateMaterial());
    rope = ropeObject->AddComponent<RopeNamespace::Rope>();
    rope->HookPlaceholder = go->transform();
    tw.Frames(1);
    controller->Initialization();
    // These fields are set after Initialization, so nothing it writes can replace them.
    controller->rope = rope;
    controller->isPlayer = true;
    controller->useRope = true;
    controller->EnableClimbWalls = true;
    controller->WallsLayerMask = LayerMask(1u << kWalls);
    controller->DragLayerMask = LayerMask((1u << kDrag) | (1u << kSmallDynamic));
    controller->DoNotShootThroughThisLayerMask = LayerMask(1u << kGlass);
    // Lies far enough in the past that no cooldown holds back a test's first shot.
    controller->cooldownStartTime = -10;
    controller->SmallDynamicLH = kSmallDynamic;
  }

  // The size is the full extent around the centre: a tower at {0, 5, 20} sized {6, 10, 2} stands
  // from y = 0 to 10 with its near face at z = 19.
  GameObject* Box(const char* name, int layer, Vector3 centre, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(centre);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  // Has to run between placing boxes and shooting, so that the physics queries see the new
  // colliders where they were put.
  void Sync() {
    tw.Frames(1);
    Physics::SyncTransforms();
  }
  // Starts a metre above the hero's origin and runs level along z.
  Ray Forward() const { return Ray(body->Position() + Vector3{0, 1, 0}, Vector3::Forward()); }

  Engine::Testing::TestWorld tw;
  Rigidbody* body;
  AnimationController* controller;
  RopeNamespace::Rope* rope;
};

TEST(RopeRulesTest, ForceScaleAndLayers) {
  // The scale falls with distance and changes sign between 98.5 and 99.5 m: it is 24 at 50 m and
  // -1 at 100 m, where a pull turns into a slight push.
  EXPECT_NEAR(AnimationController::ForceScale(50), 24, 1e-4f);
  EXPECT_NEAR(AnimationController::ForceScale(100), -1, 1e-3f);
  EXPECT_LT(AnimationController::ForceScale(99.5f), 0);
  EXPECT_GT(AnimationController::ForceScale(98.5f), 0);
  EXPECT_TRUE(AnimationController::LayerInLayerMask(14, LayerMask(1u << 14)));
  EXPECT_FALSE(AnimationController::LayerInLayerMask(13, LayerMask(1u << 14)));
  // Layer indices end at 31. Index 32 has to be refused before the shift, since shifting a 32-bit
  // value by 32 is undefined, and a full mask must not make it pass.
  EXPECT_FALSE(AnimationController::LayerInLayerMask(32, LayerMask(0xffffffffu)));
}

TEST_F(RopeFlightTest, TheRayLengthKeepsTheHorizontalReachAndStaysFiniteStraightUp) {
  // The cosine of 60 degrees is 0.5, so a horizontal reach of 100 m takes a ray of 100 / 0.5 = 200
  // m.
  const float at60 =
      controller->RopeRayLength(Vector3{0, std::sin(Mathf::Deg2Rad * 60), std::cos(Mathf::Deg2Rad * 60)});
  EXPECT_NEAR(at60, 200, 0.1f);
  // Straight up the cosine is 0; a dot a hair past 1 used to give NaN.
  for (Vector3 d : {Vector3::Up(), Vector3::Down(), Vector3{0, 1.0000001f, 0}}) {
    const float length = controller->RopeRayLength(d);
    EXPECT_TRUE(std::isfinite(length));
    // Exact equality shows that the length is capped, not merely finite.
    EXPECT_EQ(length, AnimationController::MaxRopeLength);
  }
}

TEST_F(RopeFlightTest, AStraightUpShotMissesCleanly) {
  controller->ShootRopeAlong(Ray(body->Position(), Vector3::Up()));
  EXPECT_TRUE(rope->failShoot);
  // A length that was not finite would carry over into the point a missed shot aims at.
  EXPECT_TRUE(std::isfinite(rope->target().y));
  EXPECT_EQ(controller->ropeState, RopeShootState::Default);
}

// Each flag adds one obstacle to the same scene, except superFlying, which is set on the
// controller. A shot counts as failed exactly when the expected state is Default.
struct HitCase {
  const char* what;
  bool glassFirst, playerFirst, tooNear, floorOnWalls, superFlying;
  RopeShootState expected;
};

// Deriving from the fixture as well gives each table row a fresh world.
class RopeHitChoiceTest : public RopeFlightTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(RopeHitChoiceTest, PicksTheTarget) {
  const HitCase& c = GetParam();
  Box("Tower", kWalls, {0, 5, 20}, {6, 10, 2});
  Box("Crate", kDrag, {0, 1, 10}, {1, 1, 1});
  // The pane is nearer than the tower and its layer is one the rope may not pass, so the shot ends
  // here instead of going on.
  if (c.glassFirst) Box("Glass", kGlass, {0, 3, 5}, {4, 4, 0.1f});
  // The shield is on the drag layer but carries the hero's tag. If the tag were not checked, the
  // result would be DragStarting.
  if (c.playerFirst) Box("Shield", kDrag, {0, 3, 4}, {4, 4, 0.1f})->SetTag("Player");
  // The near face is 0.75 m from the ray's start, within the skipped metre. Being draggable, it
  // would also give DragStarting if it counted.
  if (c.tooNear) Box("Near", kDrag, {0, 3, 0.8f}, {4, 4, 0.1f});
  // The ledge's top is at y = 2.75 from z = 4 to 8. The tilted ray starts at y = 3 and drops 0.05
  // a metre, so it meets that upward face at z = 5; passed through, it goes on to the tower at z =
  // 19, y = 2.05.
  if (c.floorOnWalls) Box("Ledge", kWalls, {0, 2.7f, 6}, {4, 0.1f, 4});
  controller->IsSuperFlying = c.superFlying;
  Sync();
  // The crate sits below the ray unless the shot is at it.
  const Ray ray = c.floorOnWalls ? Ray(body->Position() + Vector3{0, 3, 0}, Vector3{0, -0.05f, 1})
                                 : Ray(body->Position() + Vector3{0, 3, 0}, Vector3::Forward());
  controller->ShootRopeAlong(ray);
  EXPECT_EQ(controller->ropeState, c.expected) << c.what;
  EXPECT_EQ(rope->failShoot, c.expected == RopeShootState::Default) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RopeHitChoiceTest,
    ::testing::Values(
        HitCase{"a wall", false, false, false, false, false, RopeShootState::FlyStarting},
        HitCase{"a glass pane first fails", true, false, false, false, false, RopeShootState::Default},
        HitCase{"the player's own collider is skipped", false, true, false, false, false, RopeShootState::FlyStarting},
        HitCase{"hits within a metre are skipped", false, false, true, false, false, RopeShootState::FlyStarting},
        HitCase{"a floor-like face on the walls layer is passed through", false, false, false, true, false,
                RopeShootState::FlyStarting},
        HitCase{"super-flight ignores walls", false, false, false, false, true, RopeShootState::Default}));

TEST_F(RopeFlightTest, ADraggableIsPulledRatherThanFlownTo) {
  Box("Tower", kWalls, {0, 5, 20}, {6, 10, 2});
  // Raised to the height of the ray, the crate is hit at z = 9.5, before the tower, and its layer
  // selects the pull.
  Box("Crate", kDrag, {0, 3, 10}, {1, 1, 1});
  Sync();
  controller->ShootRopeAlong(Ray(body->Position() + Vector3{0, 3, 0}, Vector3::Forward()));
  EXPECT_EQ(controller->ropeState, RopeShootState::DragStarting);
  EXPECT_FALSE(rope->failShoot);
}

TEST_F(RopeFlightTest, AWallAHundredMetresOutIsReachedAtSixtyDegrees) {
  const float up = std::tan(Mathf::Deg2Rad * 60);
  for (float distance : {99.0f, 101.0f}) {
    // The near face stands at exactly this distance, centred on the height the ray has there. At
    // 60 degrees the 99 m wall needs a ray of 99 / 0.5 = 198 m, inside the 200 m limit; the 101 m
    // wall needs 202 m and is missed.
    GameObject* wall = Box("Far wall", kWalls, {0, distance * up, distance + 1}, {20, 20, 2});
    Sync();
    // Both passes share one hero, so the stage and cooldown left by the first shot are cleared.
    controller->ropeState = RopeShootState::Default;
    controller->cooldownStartTime = -10;
    const Vector3 from = body->Position();
    controller->ShootRopeAlong(Ray(from, Vector3{0, up, 1}));
    EXPECT_EQ(controller->ropeState, distance < 100 ? RopeShootState::FlyStarting : RopeShootState::Default)
        << distance;
    // Left standing, the 99 m wall would stop the ray of the second pass.
    Destroy(wall);
  }
}

TEST_F(RopeFlightTest, TakeOffFromTheGroundJumps) {
  Box("Tower", kWalls, {0, 5, 20}, {6, 10, 2});
  Sync();
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  // Starting on the ground forces a take-off: the flag is cleared, the upward speed becomes 10 and
  // the jump event fires once.
  controller->AnimOnGround = true;
  controller->ShootRopeAlong(Forward());
  EXPECT_EQ(controller->ropeState, RopeShootState::FlyStarting);
  EXPECT_FALSE(controller->AnimOnGround);
  EXPECT_EQ(controller->velocity.y, 10);
  EXPECT_EQ(jumps, 1);
  EXPECT_FALSE(body->UseGravity());
  // The rope points a metre above where the character will hang.
  EXPECT_NEAR(controller->target.point.y, 0, 1e-3f);
}

TEST_F(RopeFlightTest, TheFinishHangsAMetreBelowTheHitAndHalfAMetreOff) {
  // The stored point has targetOffset already taken off, so the hit itself is {0, 6, 19}. A metre
  // lower gives y = 5, and half a metre out along the normal gives z = 19 - 0.5 = 18.5. The hero
  // ends up facing against the normal, into the wall.
  controller->target.point = Vector3{0, 6, 19} - controller->targetOffset;
  controller->target.normal = Vector3{0, 0, -1};
  controller->ropeIsActive = true;
  controller->ropeState = RopeShootState::Flying;
  controller->RopeFlyFinish();
  EXPECT_EQ(controller->animState, AnimState::WallClimb);
  EXPECT_FALSE(controller->ropeIsActive);
  EXPECT_EQ(controller->ropeState, RopeShootState::Default);
  EXPECT_NEAR(controller->transform()->Position().y, 5, 1e-4f);
  EXPECT_NEAR(controller->transform()->Position().z, 18.5f, 1e-4f);
  EXPECT_NEAR(controller->transform()->Forward().z, 1, 1e-4f);
  EXPECT_EQ(body->Velocity(), Vector3::Zero());
}

// Each row sets one of the three conditions that end a flight and leaves the other two off.
struct CancelCase {
  const char* what;
  bool ground, wall, jump;
};

class RopeCancelTest : public RopeFlightTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(RopeCancelTest, CancelsTheFlight) {
  const CancelCase& c = GetParam();
  // With the target 50 m away the flight cannot end by arriving.
  controller->target.point = {0, 0, 50};
  controller->ropeIsActive = true;
  controller->ropeState = RopeShootState::Flying;
  controller->AnimOnGround = c.ground;
  controller->SetHasWall(c.wall);
  controller->input.jump = c.jump;
  controller->RopeFlying();
  EXPECT_FALSE(controller->ropeIsActive) << c.what;
  EXPECT_EQ(controller->ropeState, RopeShootState::Default) << c.what;
  // A finished flight also leaves the rope inactive and the stage at Default; only the missing
  // WallClimb tells a cancel from an arrival.
  EXPECT_NE(controller->animState, AnimState::WallClimb) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, RopeCancelTest,
                         ::testing::Values(CancelCase{"ground", true, false, false},
                                           CancelCase{"wall", false, true, false},
                                           CancelCase{"jump", false, false, true}));

// The counterpart of the cancel table: off the ground, with neither a wall nor a jump set, the
// same flight must carry on.
TEST_F(RopeFlightTest, AFlightKeepsGoingInTheAir) {
  controller->target.point = {0, 0, 50};
  controller->ropeIsActive = true;
  controller->ropeState = RopeShootState::Flying;
  controller->AnimOnGround = false;
  controller->RopeFlying();
  EXPECT_TRUE(controller->ropeIsActive);
  EXPECT_EQ(controller->ropeState, RopeShootState::Flying);
}

TEST_F(RopeFlightTest, PushGivesTheVelocityChangeOfTheDistance) {
  for (float distance : {50.0f, 100.0f}) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 0, distance});
    auto* r = crate->AddComponent<Rigidbody>();
    r->SetUseGravity(false);
    crate->AddComponent<BoxCollider>();
    tw.Frames(1);
    controller->target.point = {0, 0, distance};
    // At 50 m the scale of 24 times 1.5 gives -36 m/s along z, towards the hero. At 100 m the
    // scale of -1 gives +1.5, away from him. The upward 5 m/s is the same at both distances.
    controller->Push(r, 1.5f, 1, Vector3::Zero());
    tw.Seconds(Time::FixedDeltaTime());
    EXPECT_NEAR(r->Velocity().y, 5, 1e-3f) << distance;
    EXPECT_NEAR(r->Velocity().z, -AnimationController::ForceScale(distance) * 1.5f, 1e-2f) << distance;
    Destroy(crate);
  }
}

TEST_F(RopeFlightTest, APullOfALooseCrateWalksUpToItsHips) {
  GameObject* crate = Box("Crate", kSmallDynamic, {0, 1, 10}, {1, 1, 1});
  auto* crateBody = crate->AddComponent<Rigidbody>();
  crateBody->SetUseGravity(false);
  Sync();
  controller->ShootRopeAlong(Ray(body->Position() + Vector3{0, 1, 0}, Vector3::Forward()));
  ASSERT_EQ(controller->ropeState, RopeShootState::DragStarting);
  // The shot only chose the crate; the rope is marked active by hand so that Drag has something to
  // finish.
  controller->ropeIsActive = true;
  // Drag is polled and waits for its time: 0.3 s after the shot it leaves the stage alone, at 0.6
  // s it pulls the crate, clears the controller's stage and lets the rope shrink.
  tw.Seconds(0.3f);
  controller->Drag();
  EXPECT_EQ(controller->ropeState, RopeShootState::DragStarting);
  tw.Seconds(0.3f);
  controller->Drag();
  EXPECT_EQ(controller->ropeState, RopeShootState::Default);
  EXPECT_FALSE(controller->ropeIsActive);
  EXPECT_EQ(rope->state, RopeNamespace::State::dragDecreasing);
  // The body's velocity shows the pull once a fixed step has run. Negative z leads back to the
  // hero at the origin.
  tw.Seconds(Time::FixedDeltaTime());
  EXPECT_LT(crateBody->Velocity().z, -1);
  // Lifted by the own body's up factor (6 x 5 m/s), less a step of the world's pull.
  EXPECT_GT(crateBody->Velocity().y, 20);
}

TEST_F(RopeFlightTest, TheCooldownDropsASecondShot) {
  Box("Tower", kWalls, {0, 5, 20}, {6, 10, 2});
  Sync();
  // A cooldown begun half a second ago is still running, so ShootRope leaves the controller at
  // Default and the rope disabled.
  controller->cooldownStartTime = Time::GameTime() - 0.5f;
  controller->ropeIsActive = true;
  controller->ShootRope();
  EXPECT_EQ(controller->ropeState, RopeShootState::Default);
  EXPECT_EQ(rope->state, RopeNamespace::State::disabled);
}

TEST_F(RopeFlightTest, HiddenButtonsComeBackOneAtATime) {
  GameObject* a = GameObject::Create("RopeA");
  GameObject* b = GameObject::Create("RopeB");
  a->SetActive(false);
  b->SetActive(false);
  controller->ShootRopeButtons = {a, b};
  int stepsA = 0, stepsB = 0;
  // Stops after 60 calls, 1.2 s of steps, in case a button never returns. Each counter keeps the
  // first call at which its button was seen active.
  for (int i = 1; i <= 60 && !(a->ActiveSelf() && b->ActiveSelf()); ++i) {
    controller->HideShowButtons();
    if (a->ActiveSelf() && !stepsA) stepsA = i;
    if (b->ActiveSelf() && !stepsB) stepsB = i;
  }
  // Both hidden buttons feed the shared timer; once one is back the other waits a full 0.5 s.
  const float dt = Time::FixedDeltaTime();
  const int first = std::min(stepsA, stepsB), second = std::max(stepsA, stepsB);
  EXPECT_GT(first, 0);
  // While both are hidden, each call adds two steps to the timer, so the first button returns
  // after about 0.5 / 0.04 = 12.5 calls. The other then feeds the timer alone and needs about 0.5
  // / 0.02 = 25 more.
  EXPECT_NEAR(first * 2 * dt, 0.5f, 3 * dt);
  EXPECT_NEAR((second - first) * dt, 0.5f, 2 * dt);
  // Aiming hides both buttons in a single call and clears the timer, so the next wait starts from
  // zero.
  controller->animState = AnimState::MoveAim;
  controller->HideShowButtons();
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_EQ(controller->activateTimer, 0);
}

}  // namespace
