/*
 * Checks what AnimationController writes to its Animator and what it does with root motion and the
 * look-at pass. The tests set fields on the controller, the attack record, the owner and the
 * aiming service, then call UpdateAnimator, ApplyRootMotion or OnAnimatorIK directly. Animator
 * parameters persist between the rows of a table, so many tests first write a marker value, which
 * tells a parameter that was left alone from one that was written. Melee attacks, ground smashes
 * and the hooks called from clips are covered here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponController.h"
#include "game/weapons/effects/Explosion.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using AnimState = Game::Character::CharacterController::AnimState;
using Engine::Testing::TestWorld;
using Game::Character::CharacterController::MeleeAttackState;
using Game::Character::CharacterController::RangedAttackState;
using Game::Character::CharacterController::TargetManager;
using Game::Effects::Explosion;

namespace {

// The hero's controller on a standing character at the origin facing +z, with an owner that has a
// shooting height of 1.2 m and the scene's aiming service. The tests call the animator steps
// themselves and read the parameters back.
class AnimatorDriving : public ::testing::Test {
 protected:
  AnimatorDriving() {
    Time::SetFixedDeltaTime(0.02f);
    GameObject* go = GameObject::Create("Hero");
    body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    // An empty mask matches no layer, so the sensor finds no surface and the tests set
    // AnimOnGround themselves.
    go->AddComponent<Game::Character::SurfaceSensor>()->SurfaceLayerMask = LayerMask(0);
    animator = go->AddComponent<Animator>();
    animator->SetAvatar(AnimationLibrary::GetAvatar("humanoid"));
    animator->SetRuntimeAnimatorController(AnimationLibrary::GetController("hero"));
    controller = go->AddComponent<AnimationController>();
    owner = GameObject::Create("Owner")->AddComponent<Game::Character::Human>();
    owner->SetNPCShootVectorOffset({0, 1.2f, 0});
    targets = GameObject::Create("Targets")->AddComponent<TargetManager>();
    // With all layers included, the ray for someone in front can hit the test boxes whatever layer
    // they are on.
    targets->ShootingLayerMask = Physics::AllLayers;
    tw.Frames(1);
    controller->Initialization();
    // Owner and attack record are put straight into the controller, because no test here calls
    // Move to pass them in. Later changes to attack are seen through the pointer.
    controller->player = owner;
    controller->input.AttackState = &attack;
  }

  // A 1 m box with the tag, its centre at the position.
  GameObject* Box(const char* tag, Vector3 at) {
    GameObject* go = GameObject::Create(tag);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>();
    // Makes physics take over the new position at once, so a ray cast before the next frame
    // already finds the box there.
    Physics::SyncTransforms();
    return go;
  }
  // Counts the entries whose whole text is equal, over everything logged since the test's world
  // was made. A longer message that merely contains the text does not count.
  int Logged(std::string_view text) {
    const auto& entries = tw.log().Entries();
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.text == text; }));
  }

  TestWorld tw;
  Rigidbody* body;
  Animator* animator;
  AnimationController* controller;
  Game::Character::Human* owner;
  TargetManager* targets;
  Game::Character::AttackState attack;
};

// The band includes its edges: 0.1 either way still counts as standing and 0.11 as moving.
// Strafing has no band, so 0.01 is enough. Forward and StrafeDir receive the raw values even when
// IsMoving is false.
TEST_F(AnimatorDriving, IsMovingOutsideTheForwardDeadBandOrWithAnyStrafe) {
  struct Case {
    float forward, strafe;
    bool moving;
  } cases[] = {{0, 0, false},     {0.1f, 0, false}, {-0.1f, 0, false},   {0.11f, 0, true},
               {-0.11f, 0, true}, {0, 0.01f, true}, {0.05f, -0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forward << " " << c.strafe);
    controller->forwardAmount = c.forward;
    controller->strafeAmount = c.strafe;
    controller->UpdateAnimator();
    EXPECT_EQ(animator->GetBool("IsMoving"), c.moving);
    EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), c.forward);
    EXPECT_FLOAT_EQ(animator->GetFloat("StrafeDir"), c.strafe);
  }
}

TEST_F(AnimatorDriving, AimingFreezesTurnAndCrouch) {
  // Both values differ from what the controller would write for a turn of 1 in the Move state, so
  // finding them unchanged proves that aiming skipped the write.
  animator->SetFloat("Turn", 0.3f);
  animator->SetBool("Crouch", true);
  controller->turnAmount = 1;
  controller->animState = AnimState::Move;
  controller->isAiming = true;
  controller->UpdateAnimator();
  EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), 0.3f);
  EXPECT_TRUE(animator->GetBool("Crouch"));
  controller->isAiming = false;
  // Flips the turn of 1 into a target of -1. One damped update covers just part of the way, so the
  // check only asks for a value below 0.3.
  controller->turnAnimMult = -1;
  controller->UpdateAnimator();
  EXPECT_FALSE(animator->GetBool("Crouch"));
  EXPECT_LT(animator->GetFloat("Turn"), 0.3f);  // damped toward -1
  controller->animState = AnimState::Crouch;
  controller->UpdateAnimator();
  EXPECT_TRUE(animator->GetBool("Crouch"));
}

TEST_F(AnimatorDriving, ResetAndDieEachClearTheOther) {
  struct Case {
    bool reset, die, resetSet, dieSet;
  } cases[] = {{true, false, true, false}, {false, true, false, true}, {false, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reset << c.die);
    // Both triggers are armed before each row, so the result shows which one the request cleared.
    // The last row, without a request, must leave both armed.
    animator->SetTrigger("Reset");
    animator->SetTrigger("Die");
    controller->input.reset = c.reset;
    controller->input.die = c.die;
    controller->UpdateAnimator();
    EXPECT_EQ(animator->GetBool("Reset"), c.resetSet);
    EXPECT_EQ(animator->GetBool("Die"), c.dieSet);
  }
}

TEST_F(AnimatorDriving, GroundAirAndWaterParameters) {
  // Each row tells which parameters one update writes. Only the airborne row writes Jump, from the
  // vertical speed of 4, and switches root motion off; swimming keeps root motion on although the
  // character is not on the ground.
  struct Case {
    const char* what;
    bool onGround, swims;
    bool jumpWritten, legWritten, rootMotion;
  } cases[] = {
      {"grounded", true, false, false, true, true},
      {"airborne", false, false, true, false, false},
      {"swimming", false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker -99 is far from the 4 and 0.7 that an update would write, so it survives only if
    // the parameter was skipped.
    animator->SetFloat("Jump", -99);
    animator->SetFloat("JumpLeg", -99);
    controller->AnimOnGround = c.onGround;
    owner->IsSwiming = c.swims;
    controller->velocity = {0, 4, 0};
    controller->forwardAmount = 0.7f;
    controller->UpdateAnimator();
    EXPECT_EQ(animator->GetBool("OnGround"), c.onGround);
    EXPECT_EQ(animator->GetBool("IsOnWater"), c.swims);
    EXPECT_EQ(animator->applyRootMotion, c.rootMotion);
    EXPECT_FLOAT_EQ(animator->GetFloat("Jump"), c.jumpWritten ? 4.f : -99.f);
    // At the state's start the shifted cycle is 0.2: the first half, the leg leads with +forward.
    EXPECT_FLOAT_EQ(animator->GetFloat("JumpLeg"), c.legWritten ? 0.7f : -99.f);
  }
}

// The run cycle is the fractional part of time plus offset, so whole loops drop out: 2.9 + 0.2 =
// 3.1 gives 0.1, and 0.8 + 0.2 = 1 wraps to 0.
TEST_F(AnimatorDriving, TheLegCycleSwitchesHalfwayThroughTheShiftedRun) {
  struct Case {
    float normalized, offset, cycle;
  } cases[] = {{0, 0.2f, 0.2f}, {0.35f, 0.2f, 0.55f}, {2.9f, 0.2f, 0.1f}, {0.8f, 0.2f, 0}, {0.3f, 0, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normalized << " + " << c.offset);
    EXPECT_NEAR(AnimationController::RunCycle(c.normalized, c.offset), c.cycle, 1e-5f);
  }
  // Shifted into the second half the other leg leads.
  controller->AnimOnGround = true;
  controller->forwardAmount = 0.6f;
  // With the state at its start, an offset of 0.5 puts the cycle exactly at the middle, which
  // already belongs to the second half, so forward 0.6 is written as -0.6.
  controller->advancedSettings.runCycleLegOffset = 0.5f;
  controller->UpdateAnimator();
  EXPECT_FLOAT_EQ(animator->GetFloat("JumpLeg"), -0.6f);
}

TEST_F(AnimatorDriving, PlaybackSpeedOnlyFromMultipliersOfOneOrMoreWhileMoving) {
  struct Case {
    const char* what;
    float multiplier;
    bool moving, onGround, flying;
    float speed;
  } cases[] = {
      {"slow multiplier never sets it", 0.9f, true, true, false, 0.25f},
      {"fast on the ground", 1.2f, true, true, false, 1.2f},
      {"fast in the air plays normally", 1.2f, true, false, false, 1},
      {"fast super-flying plays normally", 1.2f, true, true, true, 1},
      {"standing still leaves it", 1.2f, false, true, false, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither 1 nor 1.2, so a row that expects 0.25 proves the speed was not touched.
    animator->speed = 0.25f;
    controller->animSpeedMultiplier = c.multiplier;
    controller->input.camMove = c.moving ? Vector3{0, 0, 1} : Vector3::Zero();
    controller->AnimOnGround = c.onGround;
    controller->IsSuperFlying = c.flying;
    controller->UpdateAnimator();
    EXPECT_FLOAT_EQ(animator->speed, c.speed);
  }
}

// Only a transformer gets the factor written: the configured 1.3 normally and 0.5 when drowning.
// For a human the marker -1 stays even with the drowning flag set.
TEST_F(AnimatorDriving, TheTransformerSpeedFactorDrowningAndNot) {
  controller->advancedSettings.DefaultSpeedMult = 1.3f;
  struct Case {
    const char* what;
    bool transformer, drowning;
    float factor;
    bool onWater;
  } cases[] = {
      {"a human leaves it", false, true, -1, true},
      {"a transformer on land", true, false, 1.3f, true},
      {"a drowning transformer", true, true, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animator->SetFloat("GroundedSpeedMultiplier", -1);
    // Swimming is set in each row, so the cleared IsOnWater in the last one is due to a drowning
    // transformer and not to being out of the water.
    owner->IsSwiming = true;
    owner->IsTransformer = c.transformer;
    owner->IsDrowning = c.drowning;
    controller->UpdateAnimator();
    EXPECT_FLOAT_EQ(animator->GetFloat("GroundedSpeedMultiplier"), c.factor);
    EXPECT_EQ(animator->GetBool("IsOnWater"), c.onWater);
  }
}

TEST_F(AnimatorDriving, FlightWallRopeAndRangedParameters) {
  controller->ropeState = AnimationController::RopeShootState::Flying;
  controller->_hasWall = true;
  controller->_gliding = true;
  controller->useSuperheroLandings = true;
  controller->IsSuperFlying = true;
  controller->input.sprint = true;
  attack.Aim = true;
  attack.RangedAttackState = RangedAttackState::Recharge;
  attack.RangedWeaponType = static_cast<Game::Weapons::RangedWeaponType>(2);
  // A climb request is one-shot: the update fires the trigger whose hash is stored, here
  // ClimbMedium and not ClimbLow, and clears the request so that the next update does not fire it
  // again.
  controller->climbTrigger = true;
  controller->climbTriggerHash = controller->ClimbMediumHash;
  controller->UpdateAnimator();
  for (const char* name : {"Flying", "NearWall", "Gliding", "UseSuperheroLandings", "IsFlying", "Sprint", "Strafe",
                           "ClimbMedium", "RangedWeaponRecharge"})
    EXPECT_TRUE(animator->GetBool(name)) << name;
  EXPECT_FALSE(animator->GetBool("RangedWeaponShoot"));
  EXPECT_FALSE(animator->GetBool("ClimbLow"));
  EXPECT_EQ(animator->GetInteger("RangedWeaponType"), 2);
  EXPECT_FALSE(controller->climbTrigger);
  // Flying follows the rope state and not IsSuperFlying, which stays set here. Going from Recharge
  // to Shoot must also swap the two weapon flags, never leaving both on.
  controller->ropeState = AnimationController::RopeShootState::DragStarting;
  attack.RangedAttackState = RangedAttackState::Shoot;
  controller->UpdateAnimator();
  EXPECT_FALSE(animator->GetBool("Flying"));
  EXPECT_TRUE(animator->GetBool("RangedWeaponShoot"));
  EXPECT_FALSE(animator->GetBool("RangedWeaponRecharge"));
}

// A smash needs both a template and nobody to hit: a box tagged Robot or Player within 4 m turns
// the request into a melee move, and so does a missing template. A wall with another tag does not
// count as an opponent.
TEST_F(AnimatorDriving, AMeleeRequestIsAMoveAgainstSomeoneInFrontElseAGroundSmash) {
  GameObject* smash = GameObject::Create("Smash");
  smash->AddComponent<Explosion>();
  struct Case {
    const char* what;
    bool prefab;
    const char* tag;  // of a box in front, or none
    float distance;
    bool smashes;
  } cases[] = {
      {"a robot within 4 m", true, "Robot", 2, false},
      {"the player within 4 m", true, "Player", 3.5f, false},
      {"nobody", true, nullptr, 0, true},
      {"an untagged wall", true, "Untagged", 2, true},
      {"a robot beyond 4 m", true, "Robot", 5, true},
      {"no template", false, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box is 1 m deep, so placing its centre half a metre further puts the near face at the
    // listed distance. Its height matches the owner's shooting height of 1.2 m.
    GameObject* box = c.tag ? Box(c.tag, {0, 1.2f, c.distance + 0.5f}) : nullptr;
    controller->SmashPrefab = c.prefab ? smash : nullptr;
    // Everything an update may have changed is put back first, since the same controller and
    // animator serve all rows.
    controller->meleePerformed = false;
    animator->SetBool("DoMelee", false);
    animator->SetInteger("Melee", -99);
    targets->HideCrosshair = false;
    attack.MeleeAttackState = MeleeAttackState::PunchRight2;
    attack.MeleeWeaponType = static_cast<Game::Weapons::MeleeWeapon::MeleeWeaponType>(1);
    controller->meleeWeaponAttackSpeedMultipler = 1.4f;
    EXPECT_EQ(controller->HasRobotInFront(), c.tag && c.distance < 4 && std::string(c.tag) != "Untagged");
    controller->UpdateAnimator();
    EXPECT_EQ(animator->GetBool("DoSmash"), c.smashes);
    EXPECT_EQ(animator->GetBool("DoMelee"), !c.smashes);
    EXPECT_EQ(controller->meleePerformed, !c.smashes);
    EXPECT_EQ(controller->useIKLook, !c.smashes);
    // The requested punch reaches the animator as the integer 4. A smash leaves the parameter at
    // its marker, so no melee move is chosen along with it.
    EXPECT_EQ(animator->GetInteger("Melee"), c.smashes ? -99 : 4);
    if (!c.smashes) {
      EXPECT_EQ(animator->GetInteger("MeleeWeaponType"), 1);
      EXPECT_FLOAT_EQ(animator->GetFloat("MeleeWeaponAttackSpeed"), 1.4f);
    }
    EXPECT_TRUE(targets->HideCrosshair);
    if (box) {
      // The frame lets the destruction take effect; a leftover box would stand in front of the
      // character in the next row.
      Destroy(box);
      tw.Frames(1);
    }
  }
  // The next step starts over: the smash flag and the look-at come back off and on.
  attack.MeleeAttackState = MeleeAttackState::None;
  controller->SmashPrefab = smash;
  controller->useIKLook = false;
  animator->SetBool("DoSmash", true);
  controller->UpdateAnimator();
  EXPECT_FALSE(animator->GetBool("DoSmash"));
  EXPECT_TRUE(controller->useIKLook);
}

// The animator flag stays on while the request is held, and the end is logged when the request
// goes away, not on each idle update after it.
TEST_F(AnimatorDriving, MeleeDoneOnceAsTheRequestEndsThenTheCrosshairReturns) {
  attack.MeleeAttackState = MeleeAttackState::PunchLeft1;
  // Two updates with the same request stand for an attack held over several steps, which must not
  // be reported as done in between.
  controller->UpdateAnimator();
  controller->UpdateAnimator();
  EXPECT_TRUE(animator->GetBool("DoMelee"));
  EXPECT_TRUE(targets->HideCrosshair);
  EXPECT_EQ(Logged("Melee done"), 0);
  attack.MeleeAttackState = MeleeAttackState::None;
  controller->UpdateAnimator();
  EXPECT_EQ(Logged("Melee done"), 1);
  EXPECT_FALSE(animator->GetBool("DoMelee"));
  EXPECT_FALSE(controller->meleePerformed);
  EXPECT_TRUE(targets->HideCrosshair);  // shown again only on the next step
  controller->UpdateAnimator();
  EXPECT_EQ(Logged("Melee done"), 1);
  EXPECT_FALSE(targets->HideCrosshair);
}

TEST_F(AnimatorDriving, TheSmashHookLendsABlastAtTheOffsetInTheCharactersOwnAxes) {
  // The template is registered under a name so that the pool can lend objects made from it. The
  // prototype itself must stay unused, which is checked through its initCount.
  Templates::Register("SmashBlast", [] {
    GameObject* go = GameObject::Create("SmashBlast");
    go->AddComponent<Explosion>();
    return go;
  });
  GameObject* smash = Templates::Prototype("SmashBlast");
  GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
  tw.Frames(1);
  controller->Smash();  // no template: nothing
  EXPECT_EQ(smash->GetComponent<Explosion>()->initCount, 0);
  controller->transform()->SetPosition({10, 0, 0});
  controller->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x, right is -z
  controller->SmashPrefab = smash;
  // The offset is taken in the character's axes: 1 to the right is -z and 2 forward is +x after
  // the turn. From (10, 0, 0) this gives (12, 0.5, -1).
  controller->SmashOffset = {1, 0.5f, 2};
  controller->Smash();
  GameObject* blast = nullptr;
  // The search also returns the prototype, so the lent blast is the one that is not the prototype.
  for (Explosion* e : FindObjectsOfType<Explosion>())
    if (e->gameObject() != smash) blast = e->gameObject();
  ASSERT_NE(blast, nullptr);
  const Vector3 at = blast->transform()->Position();
  EXPECT_NEAR(at.x, 12, 1e-4f);
  EXPECT_NEAR(at.y, 0.5f, 1e-4f);
  EXPECT_NEAR(at.z, -1, 1e-4f);
  const Explosion* e = blast->GetComponent<Explosion>();
  EXPECT_EQ(e->initCount, 1);
  // The owner is named as the one who caused the blast, while the single ignored object is the
  // controller's own character.
  EXPECT_EQ(e->explosionInitiator.Get(), owner);
  ASSERT_EQ(e->ignoredObjects.size(), 1u);
  EXPECT_EQ(e->ignoredObjects[0].Get(), controller->gameObject());
}

// Clips call these hooks by function name, so renaming one breaks the clips without a compile
// error. Dispatch returns true when the name is found; no smash template is set here, so the
// second event tests just the lookup.
TEST_F(AnimatorDriving, TheClipHooksAreRegisteredByName) {
  auto& hooks = AnimationEventHandlers::On(controller->gameObject());
  AnimationEvent event;
  event.functionName = "StartTweak";
  EXPECT_TRUE(hooks.Dispatch(event));
  EXPECT_TRUE(controller->tweakStart);
  event.functionName = "Smash";
  EXPECT_TRUE(hooks.Dispatch(event));
}

TEST_F(AnimatorDriving, RootMotionLeavesTheBodyAloneWhileGettingInOrOut) {
  // The rest of the set-up would normally move and turn the character: it is grounded, aiming, and
  // the look point lies 45 degrees to the side. This flag alone has to suppress the velocity, the
  // turn and isAiming.
  controller->isGetinOutState = true;
  controller->AnimOnGround = true;
  controller->animState = AnimState::MoveAim;
  controller->lookPos = {5, 0, 5};
  body->SetVelocity({0, 0, 3});
  controller->ApplyRootMotion({0.1f, 0, 0.1f}, Quaternion::Euler(0, 30, 0), 0.02f);
  EXPECT_EQ(body->Velocity(), Vector3(0, 0, 3));
  EXPECT_NEAR(controller->transform()->EulerAngles().y, 0, 1e-4f);
  EXPECT_FALSE(controller->isAiming);
}

// A smooth turn covers the angle times rate times step: 45 * 10 * 0.02 = 9 degrees, or 45 * 15 *
// 0.02 = 13.5 with an auto-aim target. Without smoothing the full 45 degrees are taken at once and
// the target makes no difference.
TEST_F(AnimatorDriving, TheAimTurnFacesTheLookPointAtOnceOrSmoothly) {
  struct Case {
    const char* what;
    bool smooth, autoAimTarget;
    float yaw;
  } cases[] = {
      {"at once", false, false, 45},
      {"at once, with a target", false, true, 45},
      {"smoothly", true, false, 45 * 10 * 0.02f},
      {"smoothly toward an auto-aim target", true, true, 45 * 15 * 0.02f},
  };
  Transform* enemy = GameObject::Create("Enemy")->transform();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from zero yaw again, because the previous one left the character turned and
    // the angle to the look point would be smaller.
    controller->transform()->SetRotation(Quaternion::Identity());
    controller->animState = AnimState::MoveAim;
    controller->AnimOnGround = true;
    controller->lookPos = {3, 0, 3};  // 45 degrees to the right
    controller->input.smoothAimRotation = c.smooth;
    targets->AutoAimTarget = c.autoAimTarget ? enemy : nullptr;
    controller->ApplyRootMotion(Vector3::Zero(), Quaternion::Euler(0, 2, 0), 0.02f);
    // The body, and the character with it, takes the aim turn plus the clip's own 2 degrees.
    EXPECT_NEAR(body->Rotation().EulerAngles().y, c.yaw + 2, 1e-3f);
    EXPECT_NEAR(controller->transform()->EulerAngles().y, c.yaw + 2, 1e-3f);
  }
}

// Aiming depends on the state, not on firing: Shoot in the Move state does not count, while
// Recharge cancels aiming even in MoveAim. The field and the public query must agree.
TEST_F(AnimatorDriving, IsAimingFollowsTheAimStatesUnlessRecharging) {
  struct Case {
    AnimState state;
    RangedAttackState ranged;
    bool aiming;
  } cases[] = {{AnimState::MoveAim, RangedAttackState::Idle, true},
               {AnimState::FlyAim, RangedAttackState::Shoot, true},
               {AnimState::MoveAim, RangedAttackState::Recharge, false},
               {AnimState::Move, RangedAttackState::Shoot, false},
               {AnimState::Fly, RangedAttackState::Idle, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    controller->animState = c.state;
    controller->IsSuperFlying = c.state == AnimState::FlyAim || c.state == AnimState::Fly;
    attack.RangedAttackState = c.ranged;
    // A point straight ahead needs no aim turn, so only the aiming flag is under test.
    controller->lookPos = controller->transform()->Position() + Vector3{0, 0, 10};
    controller->ApplyRootMotion(Vector3::Zero(), controller->transform()->Rotation(), 0.02f);
    EXPECT_EQ(controller->isAiming, c.aiming);
    EXPECT_EQ(controller->IsAming(), c.aiming);
  }
}

TEST_F(AnimatorDriving, TheLookAtWeightsFollowTheAim) {
  auto& adv = controller->advancedSettings;
  // All fifteen numbers are chosen so that no two sets agree in any field, and within a set no
  // value repeats, so a wrong set or two swapped arguments would show.
  adv.IdlelookAtWeights = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  adv.AimlookAtWeights = {0.6f, 0.7f, 0.8f, 0.9f, 1};
  adv.FlyAimlookAtWeights = {1, 0.05f, 0.15f, 0.25f, 0.35f};
  struct Case {
    const char* what;
    bool aim, canAttack, flying;
    // Refers to the controller's own settings, so these must be filled in before the table is
    // used.
    const AnimationController::LookAtWeights& weights;
  } cases[] = {
      {"idle", false, false, false, adv.IdlelookAtWeights},
      {"idle in flight", false, false, true, adv.IdlelookAtWeights},
      {"aiming", true, false, false, adv.AimlookAtWeights},
      {"able to attack", false, true, false, adv.AimlookAtWeights},
      {"aiming in flight", true, false, true, adv.FlyAimlookAtWeights},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    attack.Aim = c.aim;
    // Being able to attack selects the aiming weights even without Aim. Flight matters only when
    // one of the two is set, as the idle row in flight shows.
    attack.CanAttack = c.canAttack;
    controller->IsSuperFlying = c.flying;
    controller->OnAnimatorIK(0);
    const std::array<float, 5> w = animator->GetLookAtWeights();
    EXPECT_EQ(w, (std::array<float, 5>{c.weights.weight, c.weights.bodyWeight, c.weights.headWeight,
                                       c.weights.eyesWeight, c.weights.clampWeight}));
  }
  // Switched off (a ground smash) or without an attack record the pass sets nothing.
  animator->SetLookAtWeight(0, 0, 0, 0, 0);
  controller->useIKLook = false;
  controller->OnAnimatorIK(0);
  EXPECT_EQ(animator->GetLookAtWeights()[0], 0);
  controller->useIKLook = true;
  controller->input.AttackState = nullptr;
  controller->OnAnimatorIK(0);
  EXPECT_EQ(animator->GetLookAtWeights()[0], 0);
}

TEST_F(AnimatorDriving, TheLookPointMovesByTheAimOffsetScaledByTheDistance) {
  auto* players = GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>();
  GameObject* armed = GameObject::Create("Armed");
  auto* weapons = armed->AddComponent<Game::Weapons::WeaponController>();
  auto* gun = GameObject::Create("Gun", armed->transform())->AddComponent<Game::Weapons::MeleeWeapon>();
  // The offset grows with distance: at 20 m, 0.1 becomes 2 m to the right and 0.05 becomes 1 m up.
  // With right being -z, the point (20, 0, 0) moves to (20, 1, -2).
  gun->AimOffset = {0.1f, 0.05f};
  weapons->currentWeapon = gun;
  // The offset is found through the player manager's weapon controller and its current weapon, so
  // this chain has to be in place before the aiming row.
  players->WeaponController = weapons;
  tw.Frames(1);
  controller->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // right is -z
  controller->lookPos = {20, 0, 0};
  struct Case {
    const char* what;
    bool aim;
    Vector3 expected;
  } cases[] = {
      {"idle looks at the point", false, {20, 0, 0}},
      {"aiming moves it right and up by the offset times 20 m", true, {20, 1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    attack.Aim = c.aim;
    controller->OnAnimatorIK(0);
    const Vector3 at = animator->GetLookAtPosition();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
  }
  // A look target takes over the point and is followed as it moves.
  Transform* target = GameObject::Create("LookTarget")->transform();
  controller->SetLookTarget(target);
  // Aiming is off here, so the weapon's offset does not shift the target's position and both
  // points can be compared exactly.
  attack.Aim = false;
  // The second position shows that the target is read again on each pass, and that lookPos is
  // overwritten along with the animator's point.
  for (const Vector3 p : {Vector3{0, 2, 5}, Vector3{-3, 1, 4}}) {
    target->SetPosition(p);
    controller->OnAnimatorIK(0);
    EXPECT_EQ(controller->lookPos, p);
    EXPECT_EQ(animator->GetLookAtPosition(), p);
  }
  // With debug lines on, a blue line runs to the look point.
  Engine::RenderSystem::Current()->Settings().debugLines = true;
  controller->OnAnimatorIK(0);
  const auto& lines = Engine::RenderSystem::Current()->DebugLines();
  // The earlier passes ran with debug lines off, so exactly one line is expected, from this last
  // pass.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].end, target->Position());
  EXPECT_EQ(lines[0].color, Engine::Color::Blue());
}

}  // namespace
