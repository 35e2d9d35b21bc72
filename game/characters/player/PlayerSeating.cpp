// The player's half of getting into and out of a vehicle. Stand-in until the seat pose, the
// skeleton swaps and the driver status land: getting in switches the walking body off, cues the
// get-in clip (whose tweak the hub times) and seats the player at the driver point at once; getting
// out stands it beside the vehicle and plays the get-out clip, the player coming back when the clip
// is mostly done (at once when forced out); a jump out ends with the routine.
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/camera/CameraManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/sensors/DontGoThroughThings.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using Vehicle::DrivableVehicle;

void Player::SetWalkingBody(bool on) {
  if (::AnimationController* ac = animController.Get()) ac->SetEnabled(on);
  if (Engine::Collider* c = collider.Get()) c->SetEnabled(on);
  if (DontGoThroughThings* guard = dontGoThroughThings.Get()) guard->SetEnabled(on);
  if (Engine::Component* sensor = CharacterSensor.Get()) sensor->gameObject()->SetActive(on);
  if (Engine::Rigidbody* body = rigidbody.Get(); body && !IsTransformer) {
    body->SetIsKinematic(!on);
    if (on) body->SetVelocity(Vector3::Zero());
  }
}

void Player::HideWhileSeated(bool hide) {
  if (hide) {
    for (Engine::Renderer* r : GetComponentsInChildren<Engine::Renderer>())
      if (r->Enabled()) {
        r->SetEnabled(false);
        hiddenWhileSeated.emplace_back(r);
      }
    return;
  }
  for (const auto& ref : hiddenWhileSeated)
    if (Engine::Renderer* r = ref.Get()) r->SetEnabled(true);
  hiddenWhileSeated.clear();
}

void Player::GetInOutVehicle(bool isInOut, bool force, DrivableVehicle* vehicle, bool crash) {
  if (!vehicle) return;
  SetWalkingBody(!isInOut);
  Weapons::WeaponController* weapons = GetWeaponController();
  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  if (isInOut) {
    SetEnabled(false);
    if (weapons) weapons->HideWeapon();
    Transform* seat = vehicle->VehiclePoints.DriverPosition.Get();
    if (!seat) seat = vehicle->transform();
    if (transform()->Parent() != vehicle->transform()) transform()->SetParent(vehicle->transform());
    transform()->SetPositionAndRotation(seat->Position(), seat->Rotation());
    HideWhileSeated(true);
    // The get-in clip is cued (or its end state, for an instant entry) though the seat is taken at once.
    if (::AnimationController* ac = animController.Get()) {
      if (vehicle->HasEnterAnimation() && MoveToCarTimer < MoveToCarTimeout)
        ac->GetInOutVehicle(vehicle->GetVehicleType(), true, force, vehicle->PointOnTheLeft(transform()->Position()),
                            false, false);
      else {
        ac->SetGetInTrigger(vehicle);
        if (Engine::Animator* animator = ac->MainAnimator.Get()) animator->SetEnabled(false);
      }
    }
    vehicle->AnimateGetInOut = false;
    MoveToCarTimer = 0;
    if (hub) {
      hub->MovePlayerToVehicle = false;
      hub->sitInVehicle = true;
    }
  } else {
    Vector3 offset;
    const bool blocked = vehicle->IsDoorBlockedOffset(BlockedLayerMask, transform(), offset, false);
    const bool forced = blocked || crash || !vehicle->HasExitAnimation();
    const bool toLeft = vehicle->PointOnTheLeft(transform()->Position() + offset);
    const Vector3 at = forced ? vehicle->transform()->Position() + offset : vehicle->GetExitPosition(toLeft);
    transform()->SetParent(nullptr);
    transform()->SetPosition(at);
    HideWhileSeated(false);
    ::AnimationController* ac = animController.Get();
    if (ac)
      if (Engine::Animator* animator = ac->MainAnimator.Get()) animator->SetEnabled(true);
    // Without an animator no clip plays, so nothing would end the exit: the player is back at once.
    if (forced || !ac || !ac->MainAnimator) {
      SetEnabled(true);
      // Back to the animator's first state, whichever get-in state it rested in.
      if (ac)
        if (Engine::Animator* animator = ac->MainAnimator.Get()) animator->Rebind();
      if (ac) {
        ac->ExitAnimStart();
        ac->ExitAnimEnd();
      }
      if (weapons) weapons->ShowWeapon();
    } else {
      // The player comes back, weapon shown, once the get-out clip is mostly done.
      ac->GetInOutVehicle(vehicle->GetVehicleType(), false, false, toLeft, false, false);
    }
    vehicle->ResetDriver();
  }
  if (weapons) weapons->CheckReloadOnWakeUp();
  PlayerGetInOutVehicleEvent.Invoke(isInOut);
}

void Player::JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll,
                                bool lookOnVehicleFirst, bool jumpInAir, bool revertYRotateOnFinish,
                                DrivableVehicle* vehicle) {
  (void)lookOnVehicleFirst;
  if (IsTransformer) return;
  StartRoutine(JumpOut(canWakeUp, animationTimeLength, isReplaceOnRagdoll, jumpInAir, revertYRotateOnFinish, vehicle));
  if (vehicle) vehicle->ResetDriver();
}

Engine::Routine Player::JumpOut(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                                bool revertYRotateOnFinish, Engine::Ref<DrivableVehicle> vehicle) {
  ::AnimationController* ac = animController.Get();
  if (ac) {
    ac->tweakStart = false;
    ac->SetEnabled(true);
    ac->ExitAnimStart();
    if (Engine::Animator* animator = ac->MainAnimator.Get()) animator->SetEnabled(true);
    const DrivableVehicle* v = vehicle.Get();
    ac->GetInOutVehicle(v ? v->GetVehicleType() : Vehicle::VehicleType::Car, false, false, true, true, jumpInAir);
  }
  co_await Engine::WaitForFixedUpdate{};
  if (const DrivableVehicle* v = vehicle.Get())
    if (const Transform* jump = v->VehiclePoints.JumpOutPosition.Get(); jump && !Dead)
      transform()->SetPosition(jump->Position());
  if (CameraManager* cams = CameraManager::Instance()) cams->SetCameraTarget(OnFootCameraTarget());
  co_await Engine::WaitForSeconds(animationTimeLength);
  transform()->SetParent(nullptr);
  HideWhileSeated(false);
  SetWalkingBody(true);
  if (DontGoThroughThings* guard = dontGoThroughThings.Get()) guard->SetEnabled(false);
  SetEnabled(true);
  if (ac) ac->ExitAnimEnd();
  if (isReplaceOnRagdoll) {
    Vector3 push = Vector3::Up() * 0.2f;
    if (DrivableVehicle* v = vehicle.Get())
      if (const Engine::Rigidbody* body = v->GetMainRigidbody()) push = body->Velocity() * 3.0f + push;
    Human::ReplaceOnRagdoll(canWakeUp, false);
    if (Transform* hips = GetRagdollHips())
      if (auto* body = hips->GetComponent<Engine::Rigidbody>()) body->AddForce(push, Engine::ForceMode::VelocityChange);
  }
  if (revertYRotateOnFinish) {
    transform()->SetRotation(Quaternion::Euler(0, 180, 0) * transform()->Rotation());
    camForward = transform()->Forward();
  }
  if (DontGoThroughThings* guard = dontGoThroughThings.Get()) guard->SetEnabled(true);
  ResetRotation();
  PlayerGetInOutVehicleEvent.Invoke(false);
}

}  // namespace Game::Character
