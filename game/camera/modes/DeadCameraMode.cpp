/*
 * Circles the look-at point at a fixed downward angle, with the distance shortened by obstacles.
 * PostUpdate sets the field of view, advances the heading, settles the distance and then places
 * the camera from all of them. The heading is read back from the camera's own forward each frame,
 * so the circle goes on from wherever the camera was looking.
 */
#include "game/camera/modes/DeadCameraMode.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/foundation/utils/Math.h"

namespace Game::Character {

using namespace Engine;
using Utils::Math;

void DeadCameraMode::Init() {
  CameraMode::Init();
  if (Camera* camera = ViewCamera.Get()) camera->transform()->LookAt(cameraTarget);
  config = GetComponent<DeadConfig>();
}

void DeadCameraMode::OnActivate() {
  if (const Camera* camera = ViewCamera.Get())
    targetDistance = Vector3::Distance(camera->transform()->Position(), cameraTarget);
}

void DeadCameraMode::UpdateFOV() { ViewCamera->SetFieldOfView(config->GetFloat("FOV")); }

void DeadCameraMode::RotateCamera() {
  Math::ToSpherical(ViewCamera->transform()->Forward(), rotX, rotY);
  angle = config->GetFloat("RotationSpeed") * Time::DeltaTime();
  rotX += angle;
  // The pitch read back above is discarded, so the tilt takes its full value on the first frame;
  // an Angle of 30 gives about -0.524 radians.
  rotY = -config->GetFloat("Angle") * Mathf::Deg2Rad;
}

Vector3 DeadCameraMode::GetOffsetPos() const {
  const Config* store = config.Get();
  if (!store || !store->IsVector3("TargetOffset")) return Vector3::Zero();
  return CameraRelative(store->GetVector3("TargetOffset"));
}

void DeadCameraMode::UpdateCollision() {
  const float wanted = config->GetFloat("Distance");
  CameraCollision* service = collision.Get();
  if (!service) {
    // Nothing to ask: the view counts as clear.
    targetDistance = wanted;
    return;
  }
  const float clear =
      service->ProcessCollision(cameraTarget, GetTargetHeadPos(), ViewCamera->transform()->Forward(), wanted).second;
  // Each speed is the share of the gap closed per call: at distance 5 with 3 clear, a share of 0.5
  // gives 4, which the obstacle check below then cuts to 3.
  const float s = targetDistance > clear ? service->GetClipSpeed() : service->GetReturnSpeed();
  targetDistance += (clear - targetDistance) * s;
  // Easing in behind an obstacle would leave the camera inside it meanwhile.
  if (clear < wanted && targetDistance > clear) targetDistance = clear;
}

void DeadCameraMode::UpdateDir() {
  Transform* t = ViewCamera->transform();
  // The forward goes in first because GetOffsetPos turns the offset by the camera's axes. If the
  // target is gone, cameraTarget keeps its last value and the circling goes on there.
  t->SetForward(Math::ToCartesian(rotX, rotY));
  if (const Transform* target = Target.Get()) cameraTarget = target->Position() + GetOffsetPos();
  t->SetPosition(cameraTarget - t->Forward() * targetDistance);
}

void DeadCameraMode::PostUpdate() {
  if (!ViewCamera || !config) return;
  UpdateFOV();
  RotateCamera();
  if (config->GetBool("Collision")) UpdateCollision();
  UpdateDir();
}

}  // namespace Game::Character
