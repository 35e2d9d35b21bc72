/*
 * Smooths the followed point in the fixed step and turns it, with look and move input, into the
 * view camera's position and direction after the frame step. FixedStepUpdate feeds the target's
 * position to the filter and eases targetPos after it; GameUpdate takes the filtered value
 * directly when neither spring nor dead zone is set. PostUpdate then works out rotX and rotY,
 * cameraTarget and finally the camera's transform, in an order the steps depend on. The angles are
 * radians, and rotY is the negative of the store's pitch, which is in degrees.
 */
#include "game/camera/modes/ThirdPersonCameraMode.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/FollowSteps.h"
#include "game/camera/utils/DebugDraw.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/utils/Math.h"
#include "game/foundation/utils/RingPrimitive.h"
#include "game/weapons/TargetManager.h"

namespace Game::Character {

using namespace Engine;
using Utils::Math;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// On false, out is left untouched: without a manager, with an invalid slot, or when the slot holds
// another type than T.
template <class T>
bool ValidInput(Input::InputManager* inputs, Input::InputType type, T& out) {
  if (!inputs) return false;
  const Input::Input& slot = inputs->GetInput(type);
  if (!slot.Valid) return false;
  const T* v = std::get_if<T>(&slot.Value);
  if (!v) return false;
  out = *v;
  return true;
}

bool Pressed(Input::InputManager* inputs, Input::InputType type) {
  bool down = false;
  return ValidInput(inputs, type, down) && down;
}

// Angle in radians from +Z towards +X, ignoring y: (1, 0, 0) gives pi/2.
float Heading(Vector3 v) { return std::atan2(v.x, v.z); }

}  // namespace

Config* ThirdPersonCameraMode::FindConfig() { return GetComponent<ThirdPersonConfig>(); }
Config* ThirdPersonCameraModeBIG::FindConfig() { return GetComponent<ThirdPersonConfigBIG>(); }

void ThirdPersonCameraMode::OnEnable() {
  if (!WritesDrivingFlag()) return;
  if (auto* hub = Managers::GameManager::instance()) hub->playerIsDriving = false;
}

// Leaving this mode marks the player as driving, whichever mode comes next.
void ThirdPersonCameraMode::OnDisable() {
  if (!WritesDrivingFlag()) return;
  if (auto* hub = Managers::GameManager::instance()) hub->playerIsDriving = true;
}

void ThirdPersonCameraMode::Init() {
  CameraMode::Init();
  Transform* target = Target.Get();
  // With the flag set, following starts on the target itself; otherwise it eases in from wherever
  // targetPos was left.
  if (target && LerpFromLastPos) targetPos = target->Position();
  if (Camera* camera = ViewCamera.Get()) camera->transform()->LookAt(cameraTarget);
  config = FindConfig();
  targetVelocity = 0;
  FollowSteps::BeginFollowing(*this);
  resetTimeout = 0;
  Utils::DebugDraw::Enabled = true;
}

void ThirdPersonCameraMode::OnActivate() {
  if (Config* store = config.Get()) store->SetCameraMode(DefaultConfiguration);
  targetVelocity = 0;
  activateTimeout = 1;
}

void ThirdPersonCameraMode::Reset() { activateTimeout = 1; }

Vector3 ThirdPersonCameraMode::GetOffsetPos() const {
  const Config* store = config.Get();
  if (!store || !store->IsBool("TargetOffset")) return Vector3::Zero();
  return CameraRelative(offsetBool ? targetOffset : store->GetVector3("TargetOffset"));
}

Vector3 ThirdPersonCameraModeBIG::GetOffsetPos() const {
  const Config* store = config.Get();
  if (!store || !store->IsBool("TargetOffset")) return Vector3::Zero();
  return CameraRelative(store->GetVector3("TargetOffset"));
}

float ThirdPersonCameraMode::ResetClock() const { return Time::UnscaledDeltaTime(); }
float ThirdPersonCameraModeBIG::ResetClock() const { return Time::DeltaTime(); }

// ---- fixed step

void ThirdPersonCameraMode::UpdateCollision() {
  if (const Config* store = config.Get())
    FollowSteps::UpdateCollision(*this, targetPos + GetOffsetPos(), store->GetFloat("Distance"));
}

void ThirdPersonCameraMode::PlaceDebugRing(Vector2 zone) {
  GameObject* ring = debugRing.Get();
  if (!ring) return;
  Utils::RingPrimitive::Generate(ring, zone.x, zone.y, 0.1f, 50);
  ring->transform()->SetPosition(targetPos + Vector3::Up() * 2);
  Vector3 forward = Math::VectorXZ(ViewCamera->transform()->Forward());
  if (forward == Vector3::Zero()) forward = Vector3::Forward();
  ring->transform()->SetRotation(Quaternion::LookRotation(forward));
  ring->SetActive(true);
}

void ThirdPersonCameraMode::FixedStepUpdate() {
  Transform* target = Target.Get();
  Config* store = config.Get();
  if (!target || !store) return;
  const float dt = Time::DeltaTime();
  targetFilter.AddSample(target->Position());
  // Runs before targetPos moves, so the view is tested from the previous step's point.
  UpdateCollision();
  const Vector2 zone = store->GetVector2("DeadZone");
  const Vector3 filtered = targetFilter.GetValue();
  if (zone == Vector2::Zero()) {
    targetPos = Vector3::SmoothDamp(targetPos, filtered, springVelocity, store->GetFloat("Spring"), dt);
    return;
  }
  if (dbgRing) PlaceDebugRing(zone);
  FollowSteps::DeadZoneStep(*this, filtered, zone, store->GetFloat("Spring"), dt);
}

// ---- frame step

void ThirdPersonCameraMode::GameUpdate() {
  CameraMode::GameUpdate();
  if (const Config* store = config.Get())
    if (store->GetFloat("Spring") <= 0 && store->GetVector2("DeadZone") == Vector2::Zero())
      targetPos = targetFilter.GetValue();
  UpdateTargetDummy();
}

// ---- after the frame step

void ThirdPersonCameraMode::UpdateFOV() { ViewCamera->SetFieldOfView(config->GetFloat("FOV")); }

void ThirdPersonCameraMode::RotateCamera(Vector2 look) {
  rotationInput = look.x * look.x + look.y * look.y > 0;
  if (rotationInput) {
    hasRotated = true;
    rotationInputTimeout = 0;
  } else {
    rotationInputTimeout += Time::DeltaTime();
  }
  // Reading the angles back from the camera keeps turns that were applied to its transform alone,
  // by the swing back or auto-aim; without this the next frame would undo them.
  Math::ToSpherical(ViewCamera->transform()->Forward(), rotX, rotY);
  rotY += config->GetFloat("RotationSpeedY") * look.y;
  rotX += config->GetFloat("RotationSpeedX") * look.x;
  const float pitch = -rotY * Mathf::Rad2Deg;
  const float high = config->GetFloat("RotationYMax"), low = config->GetFloat("RotationYMin");
  // The limits are degrees of pitch, so the clamps flip the sign: with RotationYMax 60, a rotY of
  // -1.2 is a pitch of 68.8 and becomes -1.047.
  if (pitch > high) rotY = -high * Mathf::Deg2Rad;
  if (pitch < low) rotY = -low * Mathf::Deg2Rad;
}

void ThirdPersonCameraMode::UpdateFollow() {
  const float dt = Time::DeltaTime();
  const Vector3 step = targetPos - lastTargetPos;
  const float horizontal = Vector3(step.x, 0, step.z).Magnitude();
  // The cap of 5 is on the distance covered in one frame, not on speed.
  targetVelocity = dt > 0 ? std::min(horizontal, 5.0f) / dt : 0;
  Vector2 move;
  if (!ValidInput(InputManager.Get(), Input::InputType::Move, move)) return;
  const Vector2 n = move.Magnitude() > 1e-5f ? move.Normalized() : Vector2::Zero();
  // For a unit stick vector the sine is its sideways part, so running straight ahead or back adds
  // no turn. dt cancels against targetVelocity: a step of 0.1 with the stick fully right,
  // FollowCoef 1 and a second without look input adds 0.02 radians, however long the frame was.
  rotX += Clamp01(rotationInputTimeout) * targetVelocity * config->GetFloat("FollowCoef") *
          std::sin(std::atan2(n.x, n.y)) * dt * 0.2f;
}

void ThirdPersonCameraMode::UpdateDistance() {
  const Vector3 p = targetPos + GetOffsetPos();
  const Vector3 h = GetTargetHeadPos();
  // A currCollisionTargetDist of 1 keeps the offset point; 0.25 moves the aim three quarters of
  // the way to the head.
  cameraTarget = p + (h - p) * Clamp01(1 - currCollisionTargetDist);
}

void ThirdPersonCameraMode::UpdateYRotation() {
  if (rotationInput || !(targetVelocity > 0.1f)) return;
  const float dt = Time::DeltaTime();
  const float pitch = -rotY * Mathf::Rad2Deg;
  // The weight builds up over the first second without look input, so the pitch does not jump when
  // the player lets go. With pitch 30, default 10 and weight 0.1 the new pitch is 28.
  const float w =
      Clamp01(Clamp01(rotationInputTimeout) * Clamp01(targetVelocity * config->GetFloat("AutoYRotation") * dt));
  rotY = -(pitch + (config->GetFloat("DefaultYRotation") - pitch) * w) * Mathf::Deg2Rad;
}

void ThirdPersonCameraMode::UpdateAutoReset(Vector3& dir) {
  if (!AutoReset) return;
  resetTimeout -= ResetClock();
  // Recent look input refills the countdown, so the swing back needs an unbroken pause.
  if (rotationInputTimeout < 0.1f) resetTimeout = AutoResetTimeout;
  if (!(resetTimeout < 0) || !hasRotated) return;
  const Transform* target = Target.Get();
  if (!target) return;
  const float g = -config->GetFloat("DefaultYRotation") * Mathf::Deg2Rad;
  const float h = Heading(target->Forward());
  // Within 0.1 radians on both axes the swing counts as finished; this frame still turns, then
  // nothing more happens until the player looks round again.
  if (std::fabs(h - rotX) < 0.1f && std::fabs(g - rotY) < 0.1f) hasRotated = false;
  const Quaternion q = Quaternion::FromToRotation(dir, Math::ToCartesian(h, g));
  // Takes a share of the remaining angle, so the swing slows as it closes in: a fifth per frame at
  // dt 0.02 and speed 1.
  dir = Quaternion::Slerp(Quaternion::Identity(), q, Clamp01(Time::DeltaTime() * AutoResetSpeed * 10)) * dir;
}

void ThirdPersonCameraMode::UpdateDir() {
  activateTimeout -= Time::DeltaTime();
  // While the hold lasts, the target's heading and default pitch override the angles worked out
  // before. A Reset press sets 0.1, which at dt 0.03 holds for three frames after release is first
  // seen or fewer.
  if (activateTimeout > 0) {
    rotY = -config->GetFloat("DefaultYRotation") * Mathf::Deg2Rad;
    if (const Transform* target = Target.Get()) rotX = Heading(target->Forward());
  }
  Vector3 dir = Math::ToCartesian(rotX, rotY);
  UpdateAutoReset(dir);
  Transform* t = ViewCamera->transform();
  t->SetForward(dir);
  t->SetPosition(cameraTarget - t->Forward() * FollowSteps::ClearDistance(*this, t->Forward(), targetDistance));
  KeepAboveWater();
  // UpdateFollow measures the next frame's step from here; stored before that call, the step would
  // be zero.
  lastTargetPos = targetPos;
}

void ThirdPersonCameraMode::KeepAboveWater() {
  Transform* target = Target.Get();
  // Searching the parents is done only when the target changes, not every frame.
  if (waterTarget.Get() != target) {
    waterTarget = target;
    targetWater = target ? target->GetComponentInParent<WaterSensor>() : nullptr;
  }
  const WaterSensor* water = targetWater.Get();
  if (!water || !water->InWater() || !(water->CurrWaterSurfaceHeight() > WaterSensor::UnknownHeight)) return;
  // A swimmer's head is at the surface, and so is a camera at its height: from below it the water is
  // not seen at all, so the camera rises over the surface and looks down at the swimmer.
  constexpr float kOverTheSurface = 0.6f;
  Transform* t = ViewCamera->transform();
  Vector3 p = t->Position();
  const float lowest = water->CurrWaterSurfaceHeight() + kOverTheSurface;
  // With the surface at 2.0, a camera at 2.1 is lifted to 2.6, then turned back to cameraTarget
  // because the lift changed its line of sight.
  if (!(p.y < lowest)) return;
  p.y = lowest;
  t->SetPosition(p);
  const Vector3 look = cameraTarget - p;
  if (look.SqrMagnitude() > 1e-6f) t->SetForward(look);
}

void ThirdPersonCameraMode::UpdateAutoAim() {
  const Weapons::TargetManager* aiming = Weapons::TargetManager::instance();
  if (!aiming) return;
  const Transform* aimTarget = aiming->AutoAimTarget.Get();
  const bool aiming_ = Pressed(InputManager.Get(), Input::InputType::Aim) && aimTarget;
  // Idle and not aiming, nothing below would change: the stored switch is read only when it matters.
  if (!aiming_ && !currentAutoAimPerformed) return;
  if (!aiming->UseAutoAim) return;
  if (aimTarget && !aimTarget->gameObject()->ActiveInHierarchy()) return;
  // After AutoAimDuration of turning, the player has the camera back; releasing aim or losing the
  // target arms the next turn.
  if (currentAutoAimPerformed) {
    if (!aiming_) {
      currentAutoAimPerformed = false;
      currentAutoAimDuration = 0;
    }
    return;
  }
  if (!aiming_) return;
  const float dt = Time::DeltaTime();
  Transform* t = ViewCamera->transform();
  const Vector3 forward = t->Forward();
  const Vector3 toAim = aimTarget->Position() + aiming->TargetLocalOffset() - t->Position();
  t->SetForward(forward + (toAim - forward) * Clamp01(AutoAimSensitivity * dt));
  currentAutoAimDuration += dt;
  if (currentAutoAimDuration >= AutoAimDuration) currentAutoAimPerformed = true;
}

void ThirdPersonCameraMode::PostUpdate() {
  // The steps below use ViewCamera and config without checks of their own and rely on this one.
  if (disableInput || !InputManager || !ViewCamera || !config) return;
  if (Pressed(InputManager.Get(), Input::InputType::Reset)) activateTimeout = 0.1f;
  UpdateFOV();
  Vector2 look;
  if (ValidInput(InputManager.Get(), Input::InputType::Rotate, look)) RotateCamera(look);
  UpdateFollow();
  UpdateDistance();
  UpdateYRotation();
  UpdateDir();
  UpdateAutoAim();
}

}  // namespace Game::Character
