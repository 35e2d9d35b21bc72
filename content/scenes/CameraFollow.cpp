/*
 * Eases the view camera toward a goal that circles the target, then aims it. Init looks up the
 * config beside this component; PostUpdate does nothing until target, camera and config all exist.
 */
#include "content/scenes/CameraFollow.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/camera/config/DefaultConfigs.h"

namespace Content {

using namespace Engine;

void CameraFollow::Init() {
  CameraMode::Init();
  config = GetComponent<Game::Character::ThirdPersonConfig>();
}

void CameraFollow::PostUpdate() {
  Transform* target = Target.Get();
  Camera* camera = ViewCamera.Get();
  Game::Character::Config* store = config.Get();
  if (!target || !camera || !store) return;
  Transform* view = camera->transform();
  const float dt = Time::DeltaTime();
  // Wrapping keeps the angle small, so float precision holds over long runs: 359.9 + 0.2 becomes
  // 0.1.
  orbit_ = std::fmod(orbit_ + orbitDegreesPerSecond * dt, 360.0f);
  const Vector3 offset = direction.Normalized() * (store->GetFloat("Distance") * distanceScale);
  const Vector3 goal = target->Position() + Quaternion::Euler(0, orbit_, 0) * offset;
  // Snap on the first frame; afterwards close the gap at a rate that does not depend on frame length.
  const float t = placed_ ? 1.0f - std::exp(-sharpness * dt) : 1.0f;
  // With sharpness 4, one 0.1 s frame gives t = 1 - e^-0.4, about 0.33; two 0.05 s frames close
  // the same share.
  view->SetPosition(Vector3::LerpUnclamped(view->Position(), goal, t));
  cameraTarget = target->Position() + Vector3{0, lookHeight, 0};
  // Aimed after the move, because the rotation depends on the new position.
  view->LookAt(cameraTarget);
  camera->SetFieldOfView(store->GetFloat("FOV"));
  placed_ = true;

  sinceReport_ += dt;
  if (sinceReport_ < reportEvery) return;
  sinceReport_ = 0;
  const Vector3 s = camera->WorldToScreenPoint(target->Position());
  const Vector3 p = view->Position();
  Log::Debug("{0} at ({1:.2f}, {2:.2f}, {3:.2f}) sees {4} at screen ({5:.1f}, {6:.1f}), depth {7:.2f}", camera->Name(),
             p.x, p.y, p.z, target->Name(), s.x, s.y, s.z);
}

}  // namespace Content
