/*
 * Drives the player's enter, exit and seating animations in a small simulated scene and checks the
 * animator parameters, the in/out state and the player's parenting after each call. The fixture
 * builds one car and one player with its components wired by hand; tests then call the animation
 * controller directly or go through the player together with the interactions hub. Results are
 * read from parameters and states on one shared animator, so a step that reuses them must first
 * clear what the step before left. Whatever depends on a clip's length needs TestWorld to advance
 * simulated time before it is checked.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/PlayerSurfaceSensor.h"
#include "game/missions/events/GameEventManager.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/standins/VehicleKinds.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::Player;
using Game::Vehicle::VehicleType;

namespace {

constexpr float kDt = 0.02f;

// A player with the hero's animator controller, seated in a car it is parented to.
class VehicleAnimation : public ::testing::Test {
 protected:
  VehicleAnimation() {
    Time::SetFixedDeltaTime(kDt);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
    car = GameObject::Create("Car")->AddComponent<Game::Vehicle::DrivableCar>();
    GameObject* go = GameObject::Create("Player");
    go->AddComponent<Rigidbody>()->SetMass(1);
    collider = go->AddComponent<CapsuleCollider>();
    auto* sensor = go->AddComponent<Game::Character::PlayerSurfaceSensor>();
    go->AddComponent<Game::Weapons::WeaponController>();
    animator = go->AddComponent<Animator>();
    animator->SetAvatar(AnimationLibrary::GetAvatar("humanoid"));
    animator->SetRuntimeAnimatorController(AnimationLibrary::GetController("hero"));
    controller = go->AddComponent<AnimationController>();
    // The links are set by hand: the controller gets the sensor here, and the sensor gets the
    // player once that component exists, two lines below.
    controller->SurfaceSensor = sensor;
    player = go->AddComponent<Player>();
    sensor->player = player;
    GameObject::Create("Hub")->AddComponent<Game::Character::PlayerInteractionsManager>();
    GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>()->Player = player;
    // A frame passes with the whole scene in place before either Initialization call, and the
    // player is initialised before its animation controller.
    tw.Frames(1);
    player->Initialization(true);
    controller->Initialization();
  }

  // GetBool also reads triggers here, so a trigger that is still pending shows as true.
  bool Trigger(const char* name) const { return animator->GetBool(name); }
  // Looks at layer 0, the base layer, only.
  bool InState(const char* name) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(name); }

  // A member is built before the constructor body runs, so the world already exists when the first
  // GameObject is created. The raw pointers below do not own what they point to.
  TestWorld tw;
  Game::Vehicle::DrivableCar* car;
  CapsuleCollider* collider;
  Animator* animator;
  AnimationController* controller;
  Player* player;
};

TEST_F(VehicleAnimation, TheTriggersOfGettingInOutAndJumpingOut) {
  // The first five flags are passed to GetInOutVehicle in this order; the last four are the
  // animator values expected afterwards. The in/out state needs no column, because it is expected
  // to be the opposite of the in flag.
  struct Case {
    const char* what;
    bool in, force, left, jump, jumpInAir;
    bool getIn, getOut, forceGet, onGround;
  } cases[] = {
      {"getting in", true, true, true, false, false, true, false, true, true},
      {"getting out", false, false, false, false, false, false, true, false, true},
      {"forced out", false, true, true, false, false, false, true, true, true},
      {"jumping out", false, true, true, true, false, false, true, false, true},
      {"jumping out in the air", false, false, false, true, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one animator and controller, so triggers, flags and the in/out state go back
    // to known values first. A GetOut left pending by one row would otherwise count against the
    // next.
    for (const char* t : {"GetIn", "GetIn1", "GetOut", "GetOut1"}) animator->ResetTrigger(t);
    animator->SetBool("ForceGet", false);
    animator->SetBool("OnGround", true);
    controller->isGetinOutState = false;
    controller->GetInOutVehicle(VehicleType::Motorbike, c.in, c.force, c.left, c.jump, c.jumpInAir);
    // The vehicle type reaches the animator as an integer, 2 for the motorbike.
    EXPECT_EQ(animator->GetInteger("VehicleType"), 2);
    EXPECT_EQ(animator->GetBool("CharacterLeftFromVehicle"), c.left);
    EXPECT_EQ(animator->GetBool("JumpOut"), c.jump);
    // The && and || checks together pin both triggers of a pair to one value. When getIn is false,
    // && alone would still pass with one of the two set; the || line catches that.
    EXPECT_EQ(Trigger("GetIn") && Trigger("GetIn1"), c.getIn);
    EXPECT_EQ(Trigger("GetIn") || Trigger("GetIn1"), c.getIn);
    EXPECT_EQ(Trigger("GetOut") && Trigger("GetOut1"), c.getOut);
    EXPECT_EQ(Trigger("GetOut") || Trigger("GetOut1"), c.getOut);
    // Force alone does not raise ForceGet: three rows pass it, and only the exit without a jump
    // expects the flag.
    EXPECT_EQ(animator->GetBool("ForceGet"), c.forceGet);
    // A jump out in the air is airborne on this very step.
    EXPECT_EQ(animator->GetBool("OnGround"), c.onGround);
    // Getting in sets no get-in/out state here; every way out does.
    EXPECT_EQ(controller->IsGettingInOrOut(), !c.in);
  }
}

TEST_F(VehicleAnimation, TheExitEndsAfterMostOfTheClipOrOneFrameWithoutOne) {
  const auto clips = animator->GetCurrentAnimatorClipInfo(0);
  ASSERT_FALSE(clips.empty());
  // The expected exit time is a share of the clip now playing on the base layer, so it is read
  // before the exit begins. The assertion after it keeps the first wait, exit - 0.1 s, longer than
  // 0.1 s.
  const float exit = clips.front().clip->length * AnimationController::ExitTimeMultipler;
  ASSERT_GT(exit, 0.2f);
  player->transform()->SetParent(car->transform());
  controller->ExitAnimStart();
  EXPECT_FALSE(player->Enabled());
  controller->GetInOutVehicle(VehicleType::Car, false, false, true, false, false);
  // The two waits bracket the end. At exit - 0.1 s the state still holds and the player is off; at
  // exit + 0.05 s the state is over, and the player is on again and detached from the car.
  tw.Seconds(exit - 0.1f);
  EXPECT_TRUE(controller->IsGettingInOrOut());
  EXPECT_FALSE(player->Enabled());
  tw.Seconds(0.15f);
  EXPECT_FALSE(controller->IsGettingInOrOut());
  EXPECT_TRUE(player->Enabled());
  EXPECT_EQ(player->transform()->Parent(), nullptr);

  // Without a clip on the base layer the exit takes one frame.
  animator->SetRuntimeAnimatorController(nullptr);
  // Makes sure the rest of the test really runs without a clip.
  ASSERT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());
  controller->ExitAnimStart();
  controller->GetInOutVehicle(VehicleType::Car, false, false, true, false, false);
  // The state must hold right after the call and be gone two frames later, so it is a later frame
  // that ends the exit, not the call itself.
  EXPECT_TRUE(controller->IsGettingInOrOut());
  tw.Frames(2, kDt);
  EXPECT_FALSE(controller->IsGettingInOrOut());
  EXPECT_TRUE(player->Enabled());
}

// Both calls act only when the in/out state changes: the end is ignored while the state is off,
// the start while it is on. Before each ignored call a flag is set by hand to the opposite of what
// the call would write, so any effect would show.
TEST_F(VehicleAnimation, ExitStartAndEndSwitchThePlayerAndItsColliderOffAndOn) {
  player->transform()->SetParent(car->transform());
  collider->SetEnabled(false);
  controller->ExitAnimEnd();  // not in the state: nothing
  EXPECT_FALSE(collider->Enabled());
  controller->ExitAnimStart();
  EXPECT_FALSE(player->Enabled());
  EXPECT_TRUE(controller->IsGettingInOrOut());
  player->SetEnabled(true);
  controller->ExitAnimStart();  // already in the state: nothing
  EXPECT_TRUE(player->Enabled());
  // Switched off by hand once more, so that the enabled player seen below can only come from
  // ExitAnimEnd.
  player->SetEnabled(false);
  controller->ExitAnimEnd();
  EXPECT_TRUE(player->Enabled());
  EXPECT_TRUE(collider->Enabled());
  EXPECT_EQ(player->transform()->Parent(), nullptr);
  EXPECT_FALSE(controller->IsGettingInOrOut());
  // A transformer keeps its parent.
  player->IsTransformer = true;
  // The exit above cleared the parent, so the car is set again; an exit that detached a
  // transformer would leave null here.
  player->transform()->SetParent(car->transform());
  controller->ExitAnimStart();
  controller->ExitAnimEnd();
  EXPECT_EQ(player->transform()->Parent(), car->transform());
}

TEST_F(VehicleAnimation, SeatedStartGetInTriggerAndTheAnimalsReset) {
  // Starts from -1 so that a type which was never written cannot pass for a leftover value.
  animator->SetInteger("VehicleType", -1);
  controller->SetGetInTrigger(car);
  EXPECT_TRUE(Trigger("GetIn") && Trigger("GetIn1"));
  EXPECT_EQ(animator->GetInteger("VehicleType"), static_cast<int>(car->GetVehicleType()));
  EXPECT_FALSE(controller->IsGettingInOrOut());

  // Builds a mixed state: both get-out triggers and ForceGet raised, GetIn lowered, GetIn1 still
  // pending from SetGetInTrigger. The reset has to clear the first group and raise GetIn again.
  animator->SetTrigger("GetOut");
  animator->SetTrigger("GetOut1");
  animator->ResetTrigger("GetIn");
  animator->SetBool("ForceGet", true);
  controller->ResetTriggersForAnimal();
  EXPECT_FALSE(Trigger("GetOut") || Trigger("GetOut1"));
  EXPECT_TRUE(Trigger("GetIn") && Trigger("GetIn1"));
  EXPECT_FALSE(animator->GetBool("ForceGet"));

  // Unlike SetGetInTrigger, this call does enter the in/out state. The copter's type arrives as 5.
  controller->StartInCar(VehicleType::Copter, true, true);
  EXPECT_TRUE(Trigger("StartInCar"));
  EXPECT_TRUE(animator->GetBool("DeadInCar"));
  EXPECT_TRUE(animator->GetBool("ForceGet"));
  EXPECT_EQ(animator->GetInteger("VehicleType"), 5);
  EXPECT_TRUE(controller->IsGettingInOrOut());

  GameObject* dummy = GameObject::Create("Dummy");
  // The call is static and needs no animator: it deactivates the object on the way in and
  // activates it on the way out.
  AnimationController::NotAnimatedGetInOutVehicle(true, dummy);
  EXPECT_FALSE(dummy->ActiveSelf());
  AnimationController::NotAnimatedGetInOutVehicle(false, dummy);
  EXPECT_TRUE(dummy->ActiveSelf());
}

// The hero's clips and states with the player's seating: the get-in clip starts the seat blend,
// which holds the player in until tweakTimeOut has passed; each way out leaves the seated states.
TEST_F(VehicleAnimation, TheGetInClipStartsTheSeatBlendAndEachWayOutLeavesTheSeat) {
  auto* hub = Game::Character::PlayerInteractionsManager::Instance();
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(50, 1, 50));
  // The box is 1 m thick, so a centre at -0.5 puts its top at 0.
  floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
  car->HasEnterAnim = car->HasExitAnim = true;
  hub->LastDrivableVehicle = car;
  // Puts the timer and the seated flag back so that one test can get in several times. inVehicle
  // is set by hand after the call.
  auto getIn = [&] {
    hub->tweakTimeOut = 1;
    hub->sitInVehicle = false;
    player->GetInOutVehicle(true, false, car, false);
    hub->inVehicle = true;
  };
  getIn();
  // Counted from getIn, the seat blend starts between 0.2 and 0.4 s and lasts tweakTimeOut, 1 s.
  // It is therefore still running at 1.3 s and over by 1.5 s. Getting out is possible before and
  // after the blend, but not during it.
  tw.Seconds(0.2f);
  EXPECT_TRUE(InState("GetIn"));
  EXPECT_TRUE(hub->IsPossibleGetOut());
  tw.Seconds(0.2f);  // past the clip's StartTweak
  EXPECT_TRUE(controller->tweakStart);
  EXPECT_FALSE(animator->Enabled());
  EXPECT_FALSE(hub->IsPossibleGetOut());
  tw.Seconds(0.9f);
  EXPECT_TRUE(controller->tweakStart);
  tw.Seconds(0.2f);
  EXPECT_FALSE(controller->tweakStart);
  EXPECT_TRUE(hub->sitInVehicle);
  EXPECT_TRUE(hub->IsPossibleGetOut());

  // An animated get-out plays its clip, then stands.
  player->GetInOutVehicle(false, false, car, false);
  hub->inVehicle = false;
  tw.Seconds(0.2f);
  // The seat blend had switched the animator off; getting out has to switch it on again, or the
  // clip could not play.
  EXPECT_TRUE(animator->Enabled());
  EXPECT_TRUE(InState("GetOut"));
  tw.Seconds(1.0f);
  EXPECT_TRUE(InState("Grounded"));
  EXPECT_FALSE(controller->IsGettingInOrOut());

  // A crash throws the player out at once, from whichever seated state the animator rested in.
  getIn();
  // Long enough for the blend to finish, as the timeline above ends by 1.5 s.
  tw.Seconds(1.6f);
  ASSERT_FALSE(controller->tweakStart);
  // The last argument marks the crash. One frame is enough to reach Grounded, where the animated
  // exit above was still in GetOut after 0.2 s.
  player->GetInOutVehicle(false, false, car, true);
  tw.Frames(1);
  EXPECT_TRUE(InState("Grounded"));
  EXPECT_FALSE(Trigger("GetIn") || Trigger("GetOut"));

  // Without an enter clip the player sits at once, the animator resting on the get-in triggers.
  car->HasEnterAnim = false;
  getIn();
  // No time passes after this getIn, so these results come from the call itself and not from a
  // later frame.
  EXPECT_FALSE(animator->Enabled());
  EXPECT_FALSE(controller->tweakStart);
  EXPECT_TRUE(hub->IsPossibleGetOut());
}

}  // namespace
