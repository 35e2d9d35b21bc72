// The animator's share of getting into and out of vehicles: the triggers of the get-in and get-out
// clips, and the get-in/out state that keeps the player switched off until the exit clip is done.
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/weapons/WeaponController.h"

namespace {
// The exit's length: most of the clip now playing on the base layer, or one frame without a clip.
float ExitDelay(const Engine::Animator& animator, int layer, float multiplier) {
  const std::vector<Engine::AnimatorClipInfo> clips = animator.GetCurrentAnimatorClipInfo(layer);
  if (clips.empty() || !clips.front().clip) return Engine::Time::DeltaTime();
  return clips.front().clip->length * multiplier;
}
}  // namespace

// Passes the vehicle type, side and jump flag on for entries and exits alike, then raises both
// triggers of the wanted direction. Without a main animator nothing happens, and the get-in/out
// flag stays as it was.
void AnimationController::GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump,
                                          bool jumpInAir) {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator) return;
  animator->SetInteger(VehicleTypeHash, static_cast<int>(vehicleType));
  animator->SetBool(CharacterLeftFromVehicleHash, isLeft);
  animator->SetBool(JumpOutVehicleHash, jump);
  if (isGettingIn) {
    animator->SetTrigger(GetInVehicleHash);
    animator->SetTrigger(GetInVehicleHash1);
    // The force flag is written for an entry and for a plain exit; a jump leaves the value of the
    // last call in place.
    animator->SetBool(ForceGetVehicleHash, force);
  } else if (jump) {
    animator->SetTrigger(GetOutVehicleHash1);
    animator->SetTrigger(GetOutVehicleHash);
    // A jump in mid-air also clears the on-ground flag, so the animator does not take the
    // character for standing.
    if (jumpInAir) animator->SetBool(OnGroundHash, false);
  } else {
    animator->SetTrigger(GetOutVehicleHash);
    animator->SetTrigger(GetOutVehicleHash1);
    animator->SetBool(ForceGetVehicleHash, force);
  }
  // Only an exit on an active object raises the flag and schedules its end; an entry leaves both
  // alone.
  if (!isGettingIn && animator->gameObject()->ActiveInHierarchy()) {
    isGetinOutState = true;
    // The length is scaled by the multiplier: a 2 s clip with a multiplier of 0.8 would end the
    // state after 1.6 s.
    ExitAnimEndDelay(ExitDelay(*animator, BaseLayer, ExitTimeMultipler));
  }
}

void AnimationController::StartInCar(VehicleType vehicleType, bool force, bool driverDead) {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator) return;
  animator->SetInteger(VehicleTypeHash, static_cast<int>(vehicleType));
  animator->SetBool(ForceGetVehicleHash, force);
  animator->SetBool(DeadInCarHash, driverDead);
  animator->SetTrigger(StartInCarHash);
  // Raised before the delay is started, because ExitAnimEnd does nothing when it finds the flag
  // down.
  isGetinOutState = true;
  ExitAnimEndDelay(ExitDelay(*animator, BaseLayer, ExitTimeMultipler));
}

void AnimationController::ExitAnimEndDelay(float delay) {
  Invoke("ExitAnimEnd", delay, [this] { ExitAnimEnd(); });
}

// Switches the player off only if this call is the one that raises the flag; once an exit is under
// way it changes nothing.
void AnimationController::ExitAnimStart() {
  if (isGetinOutState) return;
  if (auto* p = GetComponent<Game::Character::Player>()) p->SetEnabled(false);
  isGetinOutState = true;
}

// Gives control back after an exit. Clearing the flag last makes a second call harmless, and while
// the player reference is not a Player the flag stays up.
void AnimationController::ExitAnimEnd() {
  auto* p = dynamic_cast<Game::Character::Player*>(player.Get());
  if (!isGetinOutState || !p) return;
  p->SetEnabled(true);
  if (Engine::Collider* c = p->collider.Get()) c->SetEnabled(true);
  if (Game::Weapons::WeaponController* weapons = p->GetWeaponController()) weapons->ShowWeapon();
  // A transformer keeps its parent; others leave the vehicle's hierarchy here, before the rotation
  // is straightened in world space.
  if (!p->IsTransformer) p->transform()->SetParent(nullptr);
  p->ResetRotation();
  isGetinOutState = false;
}

void AnimationController::SetGetInTrigger(const Game::Vehicle::DrivableVehicle* vehicle) {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator || !vehicle) return;
  animator->SetTrigger(GetInVehicleHash1);
  animator->SetTrigger(GetInVehicleHash);
  animator->SetInteger(VehicleTypeHash, static_cast<int>(vehicle->GetVehicleType()));
}

void AnimationController::ResetTriggersForAnimal() {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator) return;
  // Get-out triggers still pending are dropped before the get-in ones are raised, so an old exit
  // cannot follow the new entry.
  animator->ResetTrigger(GetOutVehicleHash);
  animator->ResetTrigger(GetOutVehicleHash1);
  animator->SetTrigger(GetInVehicleHash);
  animator->SetTrigger(GetInVehicleHash1);
  animator->SetBool(ForceGetVehicleHash, false);
}

void AnimationController::NotAnimatedGetInOutVehicle(bool on, Engine::GameObject* object) {
  if (object) object->SetActive(!on);
}
