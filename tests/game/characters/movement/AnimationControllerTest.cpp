/*
 * Checks how AnimationController moves a character: state transitions, landing, jumping, friction,
 * capsule size, root motion and reset. The fixture builds a gravity-free walker with a body,
 * capsule, sensor and animator, runs one frame and then calls Initialization by hand. Most tests
 * write the controller's fields directly, call a single step and read back the fields, the body or
 * the capsule. Work that depends on the fixed step length goes through a helper component, which
 * runs it inside FixedUpdate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using AnimState = Game::Character::CharacterController::AnimState;
using Engine::Testing::TestWorld;
using Game::Character::SurfaceSensor;

namespace {

// Runs a call inside each fixed step, where the step length is the fixed one.
class FixedStepCall : public Component {
 public:
  std::function<void()> call;
  void FixedUpdate() override {
    // The call is empty except during Step, so the fixed steps run by plain Frames and Seconds
    // calls do nothing here.
    if (call) call();
  }
};

class AnimationControllerTest : public ::testing::Test {
 protected:
  AnimationControllerTest() {
    Time::SetFixedDeltaTime(0.02f);
    GameObject* go = GameObject::Create("Walker");
    body = go->AddComponent<Rigidbody>();
    // Without gravity the velocities that a test sets are not changed by falling while frames run.
    body->SetUseGravity(false);
    capsule = go->AddComponent<CapsuleCollider>();
    // The capsule gets its size before the controller is added and initialised, because the
    // scaling test expects originalHeight to be 1.8.
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    sensor = go->AddComponent<SurfaceSensor>();
    animator = go->AddComponent<Animator>();
    animator->SetAvatar(AnimationLibrary::GetAvatar("humanoid"));
    animator->SetRuntimeAnimatorController(AnimationLibrary::GetController("humanoid"));
    controller = go->AddComponent<AnimationController>();
    stepper = go->AddComponent<FixedStepCall>();
    tw.Frames(1);
    controller->Initialization();
    // The record is shared by pointer: a later change to attack is seen through input, and a flag
    // the controller clears shows up in attack.
    input.AttackState = &attack;
  }

  // One fixed step that runs the call.
  void Step(std::function<void()> call) {
    // The call is dropped again after one step length of simulated time, so later frames neither
    // repeat it nor touch variables that its lambda captured by reference.
    stepper->call = std::move(call);
    tw.Seconds(Time::FixedDeltaTime());
    stepper->call = nullptr;
  }

  // Exists before the constructor body creates the walker in it. The component pointers below are
  // plain ones that the fixture never deletes.
  TestWorld tw;
  Rigidbody* body;
  CapsuleCollider* capsule;
  SurfaceSensor* sensor;
  Animator* animator;
  AnimationController* controller;
  FixedStepCall* stepper;
  Game::Character::AttackState attack;
  AnimationController::Input input;
};

// One row of the table: the state before, the four requests and the state that UpdateAnimState
// must leave. The text names the row in a failure message.
struct StateCase {
  const char* what;
  AnimState from;
  bool die, crouch, aim, reset;
  AnimState expected;
};

TEST_F(AnimationControllerTest, TheStateMachineAsATable) {
  // Read the rows as priorities: death beats crouch and aim, crouch beats aim on foot but is
  // ignored in flight, and without a request the state goes back to Move. Death yields only to
  // reset, while Jump, WallClimb and Obstacle ignore whatever requests their rows carry.
  const StateCase cases[] = {
      {"die from Move", AnimState::Move, true, true, true, false, AnimState::Death},
      {"die from Fly", AnimState::Fly, true, false, false, false, AnimState::Death},
      {"crouch", AnimState::Move, false, true, true, false, AnimState::Crouch},
      {"no crouch in flight, aim", AnimState::Fly, false, true, true, false, AnimState::FlyAim},
      {"aim", AnimState::Crouch, false, false, true, false, AnimState::MoveAim},
      {"back to default", AnimState::MoveAim, false, false, false, false, AnimState::Move},
      {"flight without flying ends", AnimState::FlyAim, false, false, false, false, AnimState::Move},
      {"death holds", AnimState::Death, false, true, true, false, AnimState::Death},
      {"death holds without reset, even dying again", AnimState::Death, true, false, false, false, AnimState::Death},
      {"only reset leaves death", AnimState::Death, false, false, false, true, AnimState::Move},
      {"a jump without flight stays", AnimState::Jump, true, true, true, true, AnimState::Jump},
      {"climbing is left alone", AnimState::WallClimb, true, false, true, false, AnimState::WallClimb},
      {"so is vaulting", AnimState::Obstacle, false, true, false, false, AnimState::Obstacle},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    controller->animState = c.from;
    // Set again for each row because UpdateAnimState can change the default too, as the
    // super-flying case after the loop shows.
    controller->defAnimState = AnimState::Move;
    // Clearing the whole input also drops the AttackState pointer, so it has to be set again
    // before the update.
    controller->input = {};
    controller->input.die = c.die;
    controller->input.crouch = c.crouch;
    controller->input.reset = c.reset;
    attack.Aim = c.aim;
    controller->input.AttackState = &attack;
    controller->UpdateAnimState();
    EXPECT_EQ(controller->animState, c.expected);
  }
  // A jump turns into flight when super-flying.
  controller->animState = AnimState::Jump;
  controller->IsSuperFlying = true;
  controller->UpdateAnimState();
  EXPECT_EQ(controller->animState, AnimState::Fly);
  EXPECT_EQ(controller->defAnimState, AnimState::Fly);
}

// Leaving the ground clears AnimOnGround but keeps the Move state and reports nothing. The
// callback fires once the sensor sees ground again.
TEST_F(AnimationControllerTest, WalkingOffALedgeLandsWithTheSampledVelocity) {
  std::optional<Vector3> landed;
  controller->OnFallImpactCallback = [&](Vector3 v) { landed = v; };
  controller->AnimOnGround = true;
  sensor->SetAboveGround(false);
  controller->velocity = {0, -1, 2};
  controller->FUCounts = 0;
  controller->AnimOnGroundCheck();
  EXPECT_FALSE(controller->AnimOnGround);
  EXPECT_EQ(controller->animState, AnimState::Move);
  EXPECT_FALSE(landed);
  // The sample taken on the fifth step is what the landing reports.
  controller->velocity = {0, -8, 2};
  controller->FUCounts = 5;
  controller->AnimOnGroundCheck();
  EXPECT_FLOAT_EQ(controller->prevFallVelocity.y, -8);
  sensor->SetAboveGround(true);
  // The speed at contact differs from the sample, -9 against -8, so the check on the callback's
  // value tells which of the two was reported.
  controller->velocity = {0, -9, 2};
  controller->AnimOnGroundCheck();
  EXPECT_TRUE(controller->AnimOnGround);
  ASSERT_TRUE(landed);
  EXPECT_FLOAT_EQ(landed->y, -8);
  EXPECT_FLOAT_EQ(landed->z, 2);
  // Landing stops the horizontal motion: z went in as 2 and comes out as 0, although the callback
  // still got the 2.
  EXPECT_FLOAT_EQ(controller->velocity.x, 0);
  EXPECT_FLOAT_EQ(controller->velocity.z, 0);
}

// Rising at 12 keeps the character airborne although the sensor reports ground; otherwise a jump
// would end on its first step. At 5.9 the landing is accepted, so the limit lies somewhere
// between.
TEST_F(AnimationControllerTest, TheTakeOffStepCannotLand) {
  controller->AnimOnGround = false;
  sensor->SetAboveGround(true);
  controller->velocity = {0, 12, 0};
  controller->AnimOnGroundCheck();
  EXPECT_FALSE(controller->AnimOnGround);
  controller->velocity = {0, 5.9f, 0};
  controller->AnimOnGroundCheck();
  EXPECT_TRUE(controller->AnimOnGround);
}

TEST_F(AnimationControllerTest, AJumpIsRefusedTooSoonUnderACeilingOrOutsideGrounded) {
  // Gives the animator time to settle in Grounded, which the first successful jump check needs.
  tw.Seconds(0.5f);
  ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  controller->animState = AnimState::Move;
  // No time passes between these checks: 0.3 s since the last airborne moment is enough and 0.2 s
  // is not.
  controller->lastAirTime = Time::GameTime() - 0.3f;
  EXPECT_TRUE(controller->CanJump());
  controller->lastAirTime = Time::GameTime() - 0.2f;
  EXPECT_FALSE(controller->CanJump());
  // Puts the last airborne moment far in the past, so the refusals below come from the state, the
  // ceiling or the animator and not from the wait.
  controller->lastAirTime = -10;
  controller->animState = AnimState::Crouch;
  EXPECT_FALSE(controller->CanJump());
  controller->animState = AnimState::Move;

  // The ceiling ray starts 0.2 m below the top of the capsule and reaches 0.7 m up.
  const float top = capsule->bounds().Max().y;
  GameObject* ceiling = GameObject::Create("Ceiling");
  auto* slab = ceiling->AddComponent<BoxCollider>();
  slab->SetSize({4, 0.2f, 4});
  // The slab is 0.2 m thick, so adding half of that puts its underside 0.8 m above the ray's
  // start, 0.1 m out of reach. The second position puts it at 0.6 m, where the ray hits.
  ceiling->transform()->SetPosition({0, top - 0.2f + 0.8f + 0.1f, 0});
  tw.Frames(1);
  EXPECT_TRUE(controller->CanJump());
  ceiling->transform()->SetPosition({0, top - 0.2f + 0.6f + 0.1f, 0});
  tw.Frames(1);
  EXPECT_FALSE(controller->CanJump());
  // With the ceiling gone, the last refusal can only come from the animator having left Grounded.
  ceiling->SetActive(false);

  animator->SetBool("OnGround", false);
  tw.Seconds(0.3f);
  ASSERT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  EXPECT_FALSE(controller->CanJump());
}

TEST_F(AnimationControllerTest, AFallingJumpBecomesAMoveAndTheFallIsCapped) {
  controller->isPlayer = true;
  controller->animState = AnimState::Jump;
  // Body and controller get the same speed, so the result does not depend on which one the method
  // reads. The jump ends somewhere between falling at 2.5 and at 3.5.
  body->SetVelocity({0, -2.5f, 0});
  controller->velocity = body->Velocity();
  controller->HandleAirborneVelocities();
  EXPECT_EQ(controller->animState, AnimState::Jump);
  body->SetVelocity({0, -3.5f, 0});
  controller->velocity = body->Velocity();
  controller->HandleAirborneVelocities();
  EXPECT_EQ(controller->animState, AnimState::Move);
  controller->velocity = {0, -150, 0};
  controller->HandleAirborneVelocities();
  EXPECT_FLOAT_EQ(controller->velocity.y, -110);
}

TEST_F(AnimationControllerTest, FrictionFollowsTheInput) {
  auto high = std::make_shared<PhysicMaterial>();
  auto zero = std::make_shared<PhysicMaterial>();
  controller->advancedSettings.highFrictionMaterial = high;
  controller->advancedSettings.zeroFrictionMaterial = zero;
  // Serves as a marker: standing still swaps only the material and leaves it in place, while
  // moving replaces it with the two rotation locks, which leave turning about y free.
  body->SetConstraints(RigidbodyConstraints::FreezePositionY);
  controller->AnimOnGround = true;
  controller->input.camMove = Vector3::Zero();
  controller->SetFriction();
  EXPECT_EQ(capsule->sharedMaterial(), high);
  EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezePositionY);
  controller->input.camMove = {0, 0, 0.5f};
  controller->SetFriction();
  EXPECT_EQ(capsule->sharedMaterial(), zero);
  EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
}

// One step changes the height by 4 * 0.02 = 0.08 m. Crouching aims at 0.6 of the original height,
// 1.08 m, and flying at 1.2 of it, 2.16 m. The 30 and 60 steps are more than the distances need,
// so the height must also stop there.
TEST_F(AnimationControllerTest, TheCapsuleScalesAtFourMetresPerSecond) {
  ASSERT_FLOAT_EQ(controller->originalHeight, 1.8f);
  controller->animState = AnimState::Crouch;
  controller->AnimOnGround = true;
  Step([&] { controller->ScaleCapsule(); });
  EXPECT_NEAR(capsule->Height(), 1.8f - 4 * 0.02f, 1e-4f);
  for (int i = 0; i < 30; ++i) Step([&] { controller->ScaleCapsule(); });
  EXPECT_NEAR(capsule->Height(), 1.08f, 0.011f);
  EXPECT_NEAR(capsule->Center().y, 0.54f, 1e-3f);
  controller->animState = AnimState::Fly;
  for (int i = 0; i < 60; ++i) Step([&] { controller->ScaleCapsule(); });
  EXPECT_NEAR(capsule->Height(), 2.16f, 0.011f);
}

TEST_F(AnimationControllerTest, RootMotionGivesTheGroundVelocity) {
  controller->moveSpeedMultiplier = 1.5f;
  controller->AnimOnGround = true;
  // The velocity is the clip's movement times the multiplier over the step: 0.03 * 1.5 / 0.02 =
  // 2.25 and 0.06 * 1.5 / 0.02 = 4.5. The clip's rise of 0.01 does not reach the body.
  controller->ApplyRootMotion({0.03f, 0.01f, 0.06f}, Quaternion::Identity(), 0.02f);
  EXPECT_NEAR(body->Velocity().x, 2.25f, 1e-4f);
  EXPECT_FLOAT_EQ(body->Velocity().y, 0);
  EXPECT_NEAR(body->Velocity().z, 4.5f, 1e-4f);
  controller->AnimOnGround = false;
  controller->ApplyRootMotion({1, 0, 1}, Quaternion::Identity(), 0.02f);
  EXPECT_NEAR(body->Velocity().z, 4.5f, 1e-4f);  // in the air the animation does not steer
}

TEST_F(AnimationControllerTest, ResetBeforeTheFirstMoveHasNoAttackStateToClear) {
  controller->input = {};
  controller->animState = AnimState::Death;
  controller->AnimOnGround = false;
  controller->forwardAmount = 1;
  controller->Reset();
  EXPECT_EQ(controller->animState, AnimState::Move);
  // Passes if the character is back on the ground or if the sensor saw none to stand on.
  EXPECT_TRUE(controller->AnimOnGround || !sensor->AboveGround());
  EXPECT_FLOAT_EQ(controller->GetForwardAmount(), 0);
  // After a Move the caller's record is cleared.
  attack.Aim = true;
  input.AttackState = &attack;
  // Move hands over the input with its pointer, which is how the following Reset reaches the
  // fixture's own record.
  controller->Move(input);
  controller->Reset();
  EXPECT_FALSE(attack.Aim);
}

TEST_F(AnimationControllerTest, MoveWalksTheCharacterThroughTheAnimator) {
  sensor->SetAboveGround(true);
  input.camMove = {0, 0, 1};
  input.inputMove = {0, 1, 0};
  for (int i = 0; i < 50; ++i) {
    // The look point is moved along with the character, so it stays 100 m straight ahead for the
    // whole second of walking.
    input.lookPos = controller->transform()->Position() + Vector3{0, 0, 100};
    Step([&] { controller->Move(input); });
  }
  EXPECT_NEAR(controller->GetForwardAmount(), 0.8f, 1e-4f);  // not sprinting
  EXPECT_NEAR(animator->GetFloat("Forward"), 0.8f, 1e-4f);
  EXPECT_TRUE(animator->GetBool("IsMoving"));
  EXPECT_GT(controller->transform()->Position().z, 1.5f);
}

// Builds its own object because the fixture always adds a capsule. This one has neither a body nor
// an animator, and Initialization must log the wrong collider and carry on.
TEST(AnimationControllerSetUp, AColliderThatIsNoCapsuleIsReported) {
  TestWorld tw;
  GameObject* go = GameObject::Create("Boxy");
  go->AddComponent<BoxCollider>();
  auto* controller = go->AddComponent<AnimationController>();
  tw.Frames(1);
  controller->Initialization();
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, " collider cannot be cast to CapsuleCollider"));
  // Without an animator Move leaves everything alone.
  controller->Move({});
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
}

}  // namespace
