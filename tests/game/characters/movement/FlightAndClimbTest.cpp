#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/movement/ClimbingSensors.h"
#include "game/characters/movement/Tweener.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/missions/events/GameEventManager.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using AnimState = Game::Character::CharacterController::AnimState;
using Game::Character::SurfaceSensor;
using Game::Character::CharacterController::ClimbingSensors;
using Game::Character::CharacterController::Tweener;

namespace {

constexpr float kDt = 0.02f;

class FixedStepCall : public Component {
 public:
  std::function<void()> call;
  void FixedUpdate() override {
    if (call) call();
  }
};

// A hero in the air at the origin, facing +z, with a camera looking the same way, the climbing
// rays at 1.6 m and 0.7 m, and a human that takes the flight's knock-down protection.
class FlightAndClimbTest : public ::testing::Test {
 protected:
  FlightAndClimbTest() {
    Time::SetFixedDeltaTime(kDt);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
    GameObject* go = GameObject::Create("Hero");
    body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(50);
    body->SetDrag(0.25f);
    capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    sensor = go->AddComponent<SurfaceSensor>();
    sensor->SurfaceLayerMask = LayerMask(0);  // the tests say where the ground is
    auto* animator = go->AddComponent<Animator>();
    animator->SetAvatar(AnimationLibrary::GetAvatar("humanoid"));
    animator->SetRuntimeAnimatorController(AnimationLibrary::GetController("humanoid"));
    GameObject* rays = GameObject::Create("ClimbingSensors", go->transform());
    climbing = rays->AddComponent<ClimbingSensors>();
    climbing->playerTransform = go->transform();
    GameObject* top = GameObject::Create("TopPoint", rays->transform());
    top->transform()->SetLocalPosition({0, 1.6f, 0.2f});
    GameObject* bottom = GameObject::Create("BottomPoint", rays->transform());
    bottom->transform()->SetLocalPosition({0, 0.7f, 0.2f});
    climbing->TopPoint = top->transform();
    climbing->BottomPoint = bottom->transform();
    climbing->HookLayerMask = LayerMask::Everything();
    controller = go->AddComponent<AnimationController>();
    stepper = go->AddComponent<FixedStepCall>();
    camera = GameObject::Create("Camera")->transform();
    owner = GameObject::Create("Owner")->AddComponent<Game::Character::Human>();
    tw.Frames(1);
    controller->Initialization();
    controller->isPlayer = true;
    controller->player = owner;
    controller->cameraTransform = camera;
    controller->AnimOnGround = false;
    controller->input.AttackState = &attack;
    // The tests call the root-motion steps themselves.
    animator->SetEnabled(false);
  }

  // Exactly one fixed step that runs the call.
  void Step(std::function<void()> call) {
    int ran = 0;
    stepper->call = [&] {
      if (ran++ == 0) call();
    };
    while (ran == 0) tw.Frames(1);
    stepper->call = nullptr;
  }
  // One flight step with a stick and a look point in the hero's frame.
  void Fly(Vector3 stick, Vector3 lookDelta, bool sprint = false) {
    controller->input.inputMove = stick;
    controller->input.sprint = sprint;
    controller->forwardAmount = stick.y;
    controller->strafeAmount = stick.x;
    Step([&] { controller->SuperFlyMovement(lookDelta); });
  }
  GameObject* Box(const char* name, Vector3 centre, Vector3 size, bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(centre);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    tw.Frames(1);
    Physics::SyncTransforms();
    return go;
  }

  Engine::Testing::TestWorld tw;
  Rigidbody* body;
  CapsuleCollider* capsule;
  SurfaceSensor* sensor;
  ClimbingSensors* climbing;
  AnimationController* controller;
  FixedStepCall* stepper;
  Transform* camera;
  Game::Character::Human* owner;
  Game::Character::AttackState attack;
};

// ---- super-flight ------------------------------------------------------------------------------

TEST_F(FlightAndClimbTest, TheFlyButtonsSwitchOnceWithinTheCooldownAndComeBackASecondAfterHiding) {
  GameObject* fly = GameObject::Create("FlyButton");
  GameObject* land = GameObject::Create("LandButton");
  controller->FlyInputs = {fly, land};
  controller->UseSuperFly = true;
  controller->FlyInputsCDstart = -10;
  controller->StartSuperFlying();
  const float hidden = controller->FlyInputsCDstart;
  EXPECT_NEAR(hidden, Time::GameTime(), 1e-6f);
  EXPECT_FALSE(fly->ActiveSelf());
  EXPECT_FALSE(land->ActiveSelf());
  // A stop and a new start within the second leave the buttons and their clock alone.
  tw.Seconds(0.4f);
  controller->StopSuperFlying();
  tw.Seconds(0.4f);
  controller->StartSuperFlying();
  EXPECT_FLOAT_EQ(controller->FlyInputsCDstart, hidden);
  EXPECT_FALSE(fly->ActiveSelf());
  EXPECT_FALSE(land->ActiveSelf());
  tw.Seconds(0.1f);
  EXPECT_FALSE(fly->ActiveSelf());
  tw.Seconds(0.2f);  // 1.1 s after hiding
  EXPECT_TRUE(fly->ActiveSelf());
  EXPECT_TRUE(land->ActiveSelf());
  // Past the cooldown a switch inverts each button and restarts the clock.
  land->SetActive(false);
  const float now = AnimationController::SwitchButtonsState(controller->FlyInputs, hidden, 1);
  EXPECT_NEAR(now, Time::GameTime(), 1e-6f);
  EXPECT_FALSE(fly->ActiveSelf());
  EXPECT_TRUE(land->ActiveSelf());
}

TEST_F(FlightAndClimbTest, WithoutStickInputTheFlightDriftsSlowedOnlyByItsDragOfOne) {
  controller->StartSuperFlying();
  EXPECT_FLOAT_EQ(body->Drag(), 1);
  body->SetVelocity({5, 0, 0});
  controller->input.inputMove = Vector3::Zero();
  int steps = 0;
  stepper->call = [&] {
    ++steps;
    controller->SuperFlyMovement({0, 0, 1});
  };
  tw.Seconds(1);
  stepper->call = nullptr;
  ASSERT_GT(steps, 40);
  // Each fixed step keeps 1 - drag x step of the velocity, and nothing else acts: no gravity.
  EXPECT_NEAR(body->Velocity().x, 5 * std::pow(1 - kDt, static_cast<float>(steps)), 0.01f);
  EXPECT_NEAR(body->Velocity().y, 0, 1e-4f);
  controller->StopSuperFlying();
  EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
}

TEST_F(FlightAndClimbTest, NearTheGroundTheSprintPitchIsCappedAndTheFlightDoesNotDive) {
  controller->StartSuperFlying();
  Fly({0, 0, 0}, {0, 0, 1});  // the start's near-walls step keeps the rotation
  controller->SuperFlySprintSpeed = 30;
  // The camera looks 30 degrees down; the look point is 45 degrees up.
  camera->SetRotation(Quaternion::Euler(30, 0, 0));
  controller->AnimOnGround = true;
  Fly({0, 1, 0}, {0, 1, 1}, true);
  // A nose-up pitch read in [0, 360) is 315, above the 5 degree cap: it becomes 5 nose-down.
  EXPECT_NEAR(controller->transform()->EulerAngles().x, 5, 0.01f);
  EXPECT_NEAR(body->Velocity().y, 0, 1e-4f);
  // Less the step's drag of 1.
  EXPECT_NEAR(body->Velocity().z, 30 * camera->Forward().z * (1 - kDt), 0.01f);
  // Up in the air the same look pitches the nose up, and the dive follows the body.
  controller->transform()->SetRotation(Quaternion::Identity());
  controller->AnimOnGround = false;
  Fly({0, 1, 0}, {0, 1, 1}, true);
  EXPECT_NEAR(controller->transform()->EulerAngles().x, 315, 0.01f);
  EXPECT_GT(body->Velocity().y, 20);
  EXPECT_EQ(controller->capsule->Direction(), 2);  // laid horizontal for the dive
  // Backing away near the ground still follows the camera's slope down.
  controller->AnimOnGround = true;
  camera->SetRotation(Quaternion::Euler(-30, 0, 0));
  Fly({0, -1, 0}, {0, 0, 1});
  EXPECT_LT(body->Velocity().y, 0);
  EXPECT_EQ(controller->capsule->Direction(), 1);
}

TEST_F(FlightAndClimbTest, AlongABuildingTheFlightSlidesKeepsItsRotationAndLevelsOffAfter) {
  controller->StartSuperFlying();
  Fly({0, 0, 0}, {0, 0, 1});  // the start's near-walls step
  camera->SetRotation(Quaternion::Euler(0, 20, 0));
  controller->collisionNormal = {0, 0, -1};  // the face the flight runs into looks back at it
  const Quaternion pitched = Quaternion::Euler(20, 0, 0);
  controller->transform()->SetRotation(pitched);
  Fly({0, 1, 0}, {0.3f, 0, 1}, true);
  EXPECT_TRUE(controller->FlyNearWalls());
  EXPECT_EQ(controller->turnAnimMult, -1);
  EXPECT_NEAR(Quaternion::Angle(controller->transform()->Rotation(), pitched), 0, 0.01f);
  Fly({0, 1, 0}, {0.3f, 0, 1});
  EXPECT_NEAR(body->Velocity().z, 0, 1e-4f);  // nothing into the face
  EXPECT_GT(body->Velocity().x, 7);           // the rest of the push slides along it
  // The contact is over: the body turns level toward the look.
  controller->collisionNormal = Vector3::Zero();
  for (int i = 0; i < 60; ++i) Fly({0, 1, 0}, {0, 0, 1});
  EXPECT_FALSE(controller->FlyNearWalls());
  EXPECT_EQ(controller->turnAnimMult, 1);
  const Vector3 e = controller->transform()->EulerAngles();
  EXPECT_NEAR(std::min(e.x, 360 - e.x), 0, 0.5f);
  EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 0.5f);
}

TEST_F(FlightAndClimbTest, TheFirstStepAfterAStartAStopOrAResurrectionCountsAsNearWalls) {
  const std::function<void()> events[] = {
      [&] { controller->StartSuperFlying(); },
      [&] {
        controller->StopSuperFlying();
        controller->StartSuperFlying();
      },
      [&] { controller->ResetCollisionNormal(); },
  };
  for (const auto& happen : events) {
    happen();
    Fly({0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(controller->FlyNearWalls());
    Fly({0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(controller->FlyNearWalls());
  }
}

TEST_F(FlightAndClimbTest, AResetDuringFlightGivesBackExactlyTheHoldsAndTheDragItTook) {
  controller->UseSuperFly = true;
  controller->RDCollInvulOnFly = true;
  controller->RDExpInvulOnFly = true;
  controller->KeepFlyingAfterRagdoll = true;
  controller->input.fly = true;
  Step([&] { controller->Move(controller->input); });
  ASSERT_TRUE(controller->IsSuperFlying);
  EXPECT_TRUE(owner->RDCollInvul());
  EXPECT_TRUE(owner->RDExpInvul());
  // A ragdoll swap resets the controller; the base state stays in flight, so its Move restarts
  // the flight at once, taking the holds again.
  controller->Reset();
  EXPECT_TRUE(controller->IsSuperFlying);
  EXPECT_FLOAT_EQ(body->Drag(), 1);
  controller->input.fly = false;
  Step([&] { controller->Move(controller->input); });
  EXPECT_FALSE(controller->IsSuperFlying);
  EXPECT_FALSE(owner->RDCollInvul());
  EXPECT_FALSE(owner->RDExpInvul());
  EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
  // A reset with the base state on foot ends the flight and its holds for good.
  controller->input.fly = true;
  Step([&] { controller->Move(controller->input); });
  controller->input.fly = false;
  controller->Reset();
  EXPECT_FALSE(controller->IsSuperFlying);
  EXPECT_FALSE(owner->RDCollInvul());
  EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
}

TEST_F(FlightAndClimbTest, SwitchingTheProtectionOffReleasesOnlyAHoldTheFlightHas) {
  owner->SetRDCollInvul(true);  // another holder, a combo buff
  controller->StartSuperFlying();
  controller->SetCollisionInvulStatus(false);
  EXPECT_TRUE(owner->RDCollInvul());
  controller->StopSuperFlying();
  EXPECT_TRUE(owner->RDCollInvul());
  controller->SetCollisionInvulStatus(true);
  controller->StartSuperFlying();
  controller->SetCollisionInvulStatus(false);
  controller->SetCollisionInvulStatus(false);
  controller->StopSuperFlying();
  EXPECT_TRUE(owner->RDCollInvul());
  owner->SetRDCollInvul(false);
  EXPECT_FALSE(owner->RDCollInvul());
  // The same for explosions, with the flight's hold released at once.
  controller->SetExplosionInvulStatus(true);
  controller->StartSuperFlying();
  EXPECT_TRUE(owner->RDExpInvul());
  controller->SetExplosionInvulStatus(false);
  EXPECT_FALSE(owner->RDExpInvul());
  EXPECT_FALSE(controller->RDExpInvulOnFly);
}

// ---- gliding -----------------------------------------------------------------------------------

TEST_F(FlightAndClimbTest, AGlideNeedsFiveMetresOfClearSpaceBelow) {
  controller->advancedSettings.GroundLayerMask = LayerMask::Everything();
  EXPECT_TRUE(controller->EnoughHeightForGlide());
  GameObject* floor = Box("Floor", {0, -4.9f, 0}, {10, 0.2f, 10});  // its top 4.8 m down
  EXPECT_FALSE(controller->EnoughHeightForGlide());
  floor->transform()->SetPosition({0, -5.1f, 0});  // its top 5 m down, the ray ends at 4.9
  tw.Frames(1);
  Physics::SyncTransforms();
  EXPECT_TRUE(controller->EnoughHeightForGlide());
  Box("Zone", {0, -2, 0}, {10, 2, 10}, true);  // a trigger does not count
  EXPECT_TRUE(controller->EnoughHeightForGlide());
  floor->transform()->SetPosition({0, -3, 0});
  tw.Frames(1);
  Physics::SyncTransforms();
  EXPECT_FALSE(controller->EnoughHeightForGlide());
  controller->SetIsGliding(true);  // once gliding there is always room
  EXPECT_TRUE(controller->EnoughHeightForGlide());
}

TEST_F(FlightAndClimbTest, AFastFallGlidesForwardWithSteeringAndTheLandingEndsIt) {
  controller->advancedSettings.GroundLayerMask = LayerMask(0);
  controller->input.camMove = {1, 0, 0};
  body->SetVelocity({3, -9.9f, 0});
  controller->velocity = body->Velocity();
  controller->HandleAirborneVelocities();
  EXPECT_FALSE(controller->IsGliding());
  body->SetVelocity({3, -10.5f, 0});
  controller->velocity = body->Velocity();
  controller->HandleAirborneVelocities();
  ASSERT_TRUE(controller->IsGliding());
  EXPECT_TRUE(controller->flyCameraEnabled);
  EXPECT_NEAR(controller->velocity.x, 10, 1e-4f);  // full steering to the side
  EXPECT_NEAR(controller->velocity.z, 5, 1e-4f);   // and the steady forward speed
  EXPECT_NEAR(controller->velocity.y, -10.5f, 1e-4f);
  // The ground ends it.
  sensor->SetAboveGround(true);
  controller->velocity = {0, -10, 0};
  controller->AnimOnGroundCheck();
  EXPECT_TRUE(controller->AnimOnGround);
  EXPECT_FALSE(controller->IsGliding());
  EXPECT_FALSE(controller->flyCameraEnabled);
}

// ---- wall climbing -----------------------------------------------------------------------------

TEST_F(FlightAndClimbTest, TouchingAWallInMidAirClimbsButHoldingJumpWhileRisingDoesNot) {
  Box("Wall", {0, 5, 1}, {10, 10, 0.6f});  // its face 0.5 m ahead
  body->SetVelocity({0, 2, 0});
  controller->input.jump = true;
  Step([&] { controller->WallClimbCheck(); });
  EXPECT_TRUE(controller->hasWall());
  EXPECT_EQ(controller->animState, AnimState::Move);
  controller->input.jump = false;
  controller->input.inputMove = {0.5f, 1, 0};
  body->SetUseGravity(true);
  Step([&] { controller->WallClimbCheck(); });
  EXPECT_EQ(controller->animState, AnimState::WallClimb);
  EXPECT_FALSE(body->UseGravity());
  EXPECT_FLOAT_EQ(controller->GetForwardAmount(), 1);
  EXPECT_FLOAT_EQ(controller->GetStrafeAmount(), 0.5f);
  // The ground ends the climb.
  controller->AnimOnGround = true;
  Step([&] { controller->WallClimbCheck(); });
  EXPECT_EQ(controller->animState, AnimState::Move);
  EXPECT_FALSE(controller->hasWall());
}

TEST_F(FlightAndClimbTest, TenGraceChecksRunOnAcrossClimbsAndALateCheckHasNone) {
  GameObject* wall = Box("Wall", {0, 5, 1}, {10, 10, 0.6f});
  bool has = false, top = false;
  auto check = [&] { Step([&] { climbing->CheckWall(has, top); }); };
  auto wallThere = [&](bool there) {
    wall->SetActive(there);
    tw.Frames(1);
    Physics::SyncTransforms();
  };
  check();
  ASSERT_TRUE(has);
  wallThere(false);
  for (int i = 0; i < 4; ++i) {
    check();
    EXPECT_TRUE(has) << i;
  }
  // Back on a wall: the checks that find it do not give the grace back.
  wallThere(true);
  check();
  check();
  EXPECT_EQ(climbing->timer, 4);
  wallThere(false);
  for (int i = 0; i < 6; ++i) {
    check();
    EXPECT_TRUE(has) << i;
  }
  check();
  EXPECT_FALSE(has);
  EXPECT_EQ(climbing->timer, 0);
  // After more than half a second without a check, the last wall is forgotten.
  wallThere(true);
  check();
  ASSERT_TRUE(has);
  tw.Seconds(0.6f);
  wallThere(false);
  check();
  EXPECT_FALSE(has);
  EXPECT_EQ(climbing->timer, 0);
}

TEST_F(FlightAndClimbTest, JumpingOffPushesAwayAndTheSensorsStayOffForASecond) {
  Box("Wall", {0, 5, 1}, {10, 10, 0.6f});
  controller->animState = AnimState::WallClimb;
  controller->WallNormal = {0, 0, -1};
  controller->input.jump = true;
  Step([&] { controller->WallClimbCheck(); });
  EXPECT_EQ(controller->animState, AnimState::Move);
  EXPECT_TRUE(climbing->disabled);
  Step([] {});
  EXPECT_NEAR(body->Velocity().z, -500.0f / 50, 0.1f);  // the 500 impulse on 50 kg
  body->SetVelocity(Vector3::Zero());
  body->SetPosition(Vector3::Zero());
  bool has = true, top = true;
  tw.Seconds(0.9f);
  climbing->CheckWall(has, top);
  EXPECT_FALSE(has);
  tw.Seconds(0.15f);
  climbing->CheckWall(has, top);
  EXPECT_TRUE(has);
}

TEST_F(FlightAndClimbTest, AnInnerCornerStopsTheForwardPress) {
  controller->animState = AnimState::WallClimb;
  controller->SetHasWall(true);
  ContactPoint a, b;
  a.normal = {0, 0, -1};
  b.normal = Vector3{-1, 0, -1}.Normalized();  // 45 degrees apart
  controller->FaceWall({a, a});
  EXPECT_FALSE(controller->reverseTurn);
  EXPECT_NEAR(controller->transform()->Forward().z, 1, 1e-4f);  // turned to face the wall
  controller->ApplyRootMotion({0, 0.03f, 0}, controller->transform()->Rotation(), kDt);
  EXPECT_NEAR(body->Velocity().z, controller->ClimbingForwardSpeed, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, 1.5f, 1e-4f);
  controller->FaceWall({a, b});
  EXPECT_TRUE(controller->reverseTurn);
  controller->ApplyRootMotion({0, 0.03f, 0}, controller->transform()->Rotation(), kDt);
  EXPECT_NEAR(Vector3::Dot(body->Velocity(), controller->transform()->Forward()), 0, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, 1.5f, 1e-4f);
  // A floor-like contact does not count as wall.
  ContactPoint floor;
  floor.normal = Vector3::Up();
  controller->FaceWall({floor});
  EXPECT_FLOAT_EQ(controller->WallNormal.SqrMagnitude(), 0);
}

TEST_F(FlightAndClimbTest, AtTheTopEdgeTheBodyIsPulledOverIn0p2Seconds) {
  Box("Ledge", {0, 0.6f, 1}, {10, 1.2f, 0.6f});  // the lower ray hits, the upper one passes over
  controller->animState = AnimState::WallClimb;
  const Vector3 from = body->Position();
  Step([&] { controller->WallClimbCheck(); });
  EXPECT_TRUE(controller->tweening);
  Step([&] { controller->WallClimbCheck(); });  // a second check does not start another pull
  EXPECT_EQ(Tweener::Instance()->RunningCount(), 1u);
  tw.Seconds(0.22f);
  EXPECT_FALSE(controller->tweening);
  // The upper sensor's local position plus two thirds of a metre ahead, in the body's frame.
  const Vector3 to = body->transform()->Position();
  EXPECT_NEAR(to.y - from.y, 1.6f, 0.02f);
  EXPECT_NEAR(to.z - from.z, 0.2f + 1 / 1.5f, 0.02f);
}

// ---- vaulting ----------------------------------------------------------------------------------

struct VaultCase {
  const char* what;
  float height;  // 0: nothing in front
  AnimState state;
  const char* trigger;
};

TEST_F(FlightAndClimbTest, AGroundedJumpVaultsLowAndMediumObstaclesOnly) {
  const VaultCase cases[] = {
      {"low", 0.8f, AnimState::Obstacle, "ClimbLow"},
      {"medium", 1.3f, AnimState::Obstacle, "ClimbMedium"},
      {"high: an ordinary jump", 2.5f, AnimState::Move, nullptr},
      {"nothing", 0, AnimState::Move, nullptr},
  };
  controller->ObstaclesLayerMask = LayerMask::Everything();
  for (const VaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* box = c.height > 0 ? Box("Box", {0, c.height / 2, 2}, {2, c.height, 1}) : nullptr;
    controller->animState = AnimState::Move;
    controller->climbTrigger = false;
    controller->AnimOnGround = true;
    controller->input.jump = true;
    controller->CheckForObstacles();
    EXPECT_EQ(controller->animState, c.state);
    EXPECT_EQ(controller->climbTrigger, c.trigger != nullptr);
    if (c.trigger) {
      EXPECT_EQ(controller->climbTriggerHash, Animator::StringToHash(c.trigger));
      EXPECT_NEAR(controller->obstacle.WallPoint.y, c.height, 0.01f);
    }
    if (box) Destroy(box);
    tw.Frames(1);
  }
  // No vault from the air or without the jump.
  Box("Box", {0, 0.4f, 2}, {2, 0.8f, 1});
  controller->animState = AnimState::Move;
  controller->AnimOnGround = false;
  controller->CheckForObstacles();
  EXPECT_EQ(controller->animState, AnimState::Move);
  controller->AnimOnGround = true;
  controller->input.jump = false;
  controller->CheckForObstacles();
  EXPECT_EQ(controller->animState, AnimState::Move);
}

TEST_F(FlightAndClimbTest, TheVaultClipsHooksSwitchGravityAndTheCapsule) {
  controller->animState = AnimState::Obstacle;
  controller->obstacle.WallPoint = {0, 0.8f, 1.5f};
  controller->climbVelocity = 1;
  body->SetUseGravity(true);
  AnimationEvent start;
  start.functionName = "ClimbStart";
  ASSERT_TRUE(AnimationEventHandlers::On(controller->gameObject()).Dispatch(start));
  EXPECT_TRUE(controller->startClimbEvent);
  EXPECT_FALSE(body->UseGravity());
  EXPECT_FALSE(capsule->Enabled());
  // The vault motion pulls the body onto the top.
  controller->ApplyRootMotion(Vector3::Zero(), Quaternion::Identity(), kDt);
  EXPECT_GT(controller->transform()->Position().y, 0.5f);
  // Without the end hook the vault holds, whatever the steps do.
  controller->input = {};
  controller->input.AttackState = &attack;
  for (int i = 0; i < 20; ++i) Step([&] { controller->Move(controller->input); });
  EXPECT_EQ(controller->animState, AnimState::Obstacle);
  AnimationEvent end;
  end.functionName = "ClimbEnd";
  ASSERT_TRUE(AnimationEventHandlers::On(controller->gameObject()).Dispatch(end));
  EXPECT_EQ(controller->animState, AnimState::Move);
  EXPECT_TRUE(body->UseGravity());
  EXPECT_TRUE(capsule->Enabled());
}

}  // namespace
