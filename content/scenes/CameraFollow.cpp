#include "content/scenes/CameraFollow.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace Content {

using namespace Engine;

Transform* CameraFollow::Target() {
  if (!target_)
    if (GameObject* go = GameObject::Find(targetName)) target_ = go->transform();
  return target_.Get();
}

void CameraFollow::LateUpdate() {
  Transform* target = Target();
  if (!target) return;
  const float dt = Time::DeltaTime();
  orbit_ = std::fmod(orbit_ + orbitDegreesPerSecond * dt, 360.0f);
  Vector3 goal = target->Position() + Quaternion::Euler(0, orbit_, 0) * offset;
  // Snap on the first frame; afterwards close the gap at a rate that does not depend on frame length.
  float t = placed_ ? 1.0f - std::exp(-sharpness * dt) : 1.0f;
  transform()->SetPosition(Vector3::LerpUnclamped(transform()->Position(), goal, t));
  transform()->LookAt(target->Position() + Vector3{0, lookHeight, 0});
  placed_ = true;

  sinceReport_ += dt;
  if (sinceReport_ < reportEvery) return;
  sinceReport_ = 0;
  if (const Camera* cam = GetComponent<Camera>()) {
    Vector3 s = cam->WorldToScreenPoint(target->Position());
    Vector3 p = transform()->Position();
    Log::Debug("{0} at ({1:.2f}, {2:.2f}, {3:.2f}) sees {4} at screen ({5:.1f}, {6:.1f}), depth {7:.2f}", Name(), p.x,
               p.y, p.z, target->Name(), s.x, s.y, s.z);
  }
}

}  // namespace Content
