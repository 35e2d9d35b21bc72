#pragma once
// The steps every following camera shares: the distance negotiated with the collision service and
// the dead-zone ellipse that drags the smoothed target to its rim. Templates over the mode, whose
// field names the steps read, so each mode keeps its own fields.
#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/config/Config.h"
#include "game/camera/input/InputFilter.h"
#include "game/foundation/utils/RingPrimitive.h"

namespace Game::Character::FollowSteps {

// `c` is the offset target point; `d` the wanted distance.
template <class Mode>
void UpdateCollision(Mode& m, Engine::Vector3 c, float d) {
  Engine::Camera* camera = m.ViewCamera.Get();
  if (!camera) return;
  const Engine::Vector3 h = m.GetTargetHeadPos();
  CameraCollision* service = m.collision.Get();
  if (service) {
    const auto [fraction, distance] = service->ProcessCollision(c, h, camera->transform()->Forward(), d);
    m.collisionTargetDist = fraction;
    m.collisionDistance = distance;
  } else {
    m.collisionTargetDist = 1;
    m.collisionDistance = d;
  }
  // A parameter file may set the distance to 0; the ratio has no meaning then.
  if (d > 0 && m.collisionDistance / d < m.collisionTargetDist) m.collisionTargetDist = m.collisionDistance / d;
  const float s = !service                                 ? 1.0f
                  : m.targetDistance > m.collisionDistance ? service->GetClipSpeed()
                                                           : service->GetReturnSpeed();
  m.targetDistance += (m.collisionDistance - m.targetDistance) * s;
  // The clip speed eases the camera in toward a shorter wanted distance; behind an obstacle it
  // would leave the camera inside it for the frames the ease takes, so there it stops at once.
  if (m.collisionDistance < d && m.targetDistance > m.collisionDistance) m.targetDistance = m.collisionDistance;
  const float smoothTime = !service                                            ? 0.1f
                           : m.currCollisionTargetDist > m.collisionTargetDist ? service->GetTargetClipSpeed()
                                                                               : service->GetReturnTargetSpeed();
  m.currCollisionTargetDist =
      Engine::Mathf::SmoothDamp(m.currCollisionTargetDist, m.collisionTargetDist, m.collisionTargetVelocity, smoothTime,
                                Engine::Time::DeltaTime());
}

// How far behind the look-at point along `forward` the camera may stand this frame, wanting
// `distance`. The fixed step measures along the camera's forward before the frame turns it (look
// input, the swing behind a vehicle, the auto-turn); the camera is placed along the new one.
template <class Mode>
float ClearDistance(const Mode& m, Engine::Vector3 forward, float distance) {
  CameraCollision* service = m.collision.Get();
  if (!service || !(distance > 0)) return distance;
  return std::min(distance, service->ClearDistance(m.cameraTarget, forward, distance));
}

// Moves `targetPos` towards the rim of the camera-aligned ellipse `zone` once `goal` leaves it.
template <class Mode>
void DeadZoneStep(Mode& m, Engine::Vector3 goal, Engine::Vector2 zone, float spring, float dt) {
  const Engine::Vector3 v = goal - m.targetPos;
  const float dist = v.Magnitude();
  if (!(dist > std::min(zone.x, zone.y))) return;
  const Engine::Vector3 local = m.ViewCamera->transform()->InverseTransformDirection(v / dist);
  const float a = std::atan2(local.x, local.z);
  const float r = std::sqrt(std::pow(zone.x * std::sin(a), 2.0f) + std::pow(zone.y * std::cos(a), 2.0f));
  if (r < dist)
    m.targetPos =
        Engine::Vector3::SmoothDamp(m.targetPos, m.targetPos + (v / dist) * (dist - r), m.springVelocity, spring, dt);
}

// The activation's start on the target: its last position, the debug ring when asked for, and a
// fresh smoothing filter seeded with where the target stands.
template <class Mode>
void BeginFollowing(Mode& m) {
  const Engine::Transform* target = m.Target.Get();
  if (target) m.lastTargetPos = target->Position();
  if (m.dbgRing) {
    m.debugRing = Utils::RingPrimitive::Create(3, 3, 0.1f, 50, Engine::Color(1, 0, 0, 1));
    m.debugRing->SetActive(true);
  }
  m.targetFilter = Input::PositionFilter(10, 1);
  if (target) {
    m.targetFilter.Reset(target->Position());
    m.targetFilter.AddSample(target->Position());
  }
}

}  // namespace Game::Character::FollowSteps
