/*
 * Keeps the camera at the target's eye point and turns it with the look input within pitch limits.
 * PostUpdate handles visibility, field of view, rotation and placement in that order.
 * activateTimeout ties them together: while it is positive the view is held to the target's
 * forward, and only once it is negative may the body be hidden. targetHide remembers what was last
 * applied, so the visibility is changed only when the setting differs.
 */
#include "game/camera/modes/FPSCameraMode.h"

#include <variant>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/input/InputManager.h"
#include "game/foundation/utils/Debug.h"
#include "game/foundation/utils/Math.h"

namespace Game::Character {

using namespace Engine;
using Utils::Math;

namespace {
// Unlike the third-person camera's, the look input is scaled down here.
constexpr float kInputScale = 0.01f;
}  // namespace

Vector3 FPSCameraMode::GetEyePos() const {
  const Transform* target = Target.Get();
  const Vector3 at = target ? target->Position() : cameraTarget;
  const Config* store = config.Get();
  return store && store->IsVector3("TargetOffset") ? at + store->GetVector3("TargetOffset") : at;
}

void FPSCameraMode::PlaceAtEye() {
  const Transform* target = Target.Get();
  Camera* camera = ViewCamera.Get();
  if (!target || !camera) return;
  cameraTarget = target->Position();
  Transform* t = camera->transform();
  const Vector3 eye = GetEyePos();
  t->SetPosition(eye);
  t->LookAt(eye + target->Forward());
  // A zero look turns nothing but loads rotX and rotY from the new view and clamps them. Without
  // it, a frame with no valid Rotate slot would have UpdateDir restore the old angles.
  if (config) RotateCamera(Vector2::Zero());
}

void FPSCameraMode::Init() {
  CameraMode::Init();
  config = GetComponent<FPSConfig>();
  Camera* camera = ViewCamera.Get();
  if (const Transform* target = Target.Get()) cameraTarget = target->Position();
  if (camera) camera->transform()->SetPosition(GetEyePos());
  if (camera && config && config->IsFloat("RotationSpeedY")) RotateCamera(Vector2::Zero());
}

void FPSCameraMode::OnActivate() {
  if (!Target) return;
  PlaceAtEye();
  // One second of holding; Reset asks for 0.1 instead. The body is taken as visible again, so
  // HideTarget is applied afresh when the hold ends.
  activateTimeout = 1;
  targetHide = false;
}

void FPSCameraMode::Reset() { activateTimeout = 0.1f; }

void FPSCameraMode::SetCameraTarget(Transform* target) {
  // A body hidden for the old target would stay hidden for good once the camera follows another.
  if (targetHide && Target.Get() != target) {
    ShowTarget(true);
    targetHide = false;
  }
  Target = target;
  if (target) PlaceAtEye();
}

void FPSCameraMode::OnDeactivate() { ShowTarget(true); }

void FPSCameraMode::ShowTarget(bool show) {
  if (Transform* target = Target.Get()) Utils::Debug::SetVisible(target->gameObject(), show, true);
}

void FPSCameraMode::RotateCamera(Vector2 look) {
  Math::ToSpherical(ViewCamera->transform()->Forward(), rotX, rotY);
  // The angles are in radians: a speed of 2 and a look of 5 add 2 * 5 * 0.01 = 0.1.
  rotY += config->GetFloat("RotationSpeedY") * look.y * kInputScale;
  rotX += config->GetFloat("RotationSpeedX") * look.x * kInputScale;
  // The limits are in degrees with the sign opposite to rotY. With a maximum of 80, a rotY of -1.5
  // is a pitch of about 86 and is set back to about -1.396.
  const float pitch = -rotY * Mathf::Rad2Deg;
  const float high = config->GetFloat("RotationYMax"), low = config->GetFloat("RotationYMin");
  if (pitch > high) rotY = -high * Mathf::Deg2Rad;
  if (pitch < low) rotY = -low * Mathf::Deg2Rad;
}

void FPSCameraMode::UpdateTargetVisibility() {
  const bool hide = config->GetBool("HideTarget");
  if (hide == targetHide) return;
  targetHide = hide;
  ShowTarget(!targetHide);
}

void FPSCameraMode::UpdateFOV() { ViewCamera->SetFieldOfView(config->GetFloat("FOV")); }

void FPSCameraMode::UpdateDir() {
  Transform* t = ViewCamera->transform();
  t->SetForward(Math::ToCartesian(rotX, rotY));
  const Vector3 eye = GetEyePos();
  t->SetPosition(eye);
  activateTimeout -= Time::DeltaTime();
  // Runs after the normal placement and overrides its direction, so look input has no visible
  // effect during the hold. The next RotateCamera reads its angles from this view, and turning
  // starts from there without a jump.
  if (activateTimeout > 0)
    if (const Transform* target = Target.Get()) t->LookAt(eye + target->Forward());
}

void FPSCameraMode::PostUpdate() {
  if (disableInput || !InputManager || !ViewCamera || !config) return;
  if (activateTimeout < 0) UpdateTargetVisibility();
  UpdateFOV();
  const Input::Input& rotate = InputManager->GetInput(Input::InputType::Rotate);
  if (rotate.Valid)
    if (const Vector2* look = std::get_if<Vector2>(&rotate.Value)) RotateCamera(*look);
  UpdateDir();
}

}  // namespace Game::Character
