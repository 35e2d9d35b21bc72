/*
 * Places a wheel's visible model at the pose of its physics wheel each frame, and lets the physics
 * wheel swell while it hangs in the air. Awake records the starting radius, which is the lower
 * bound for SlowUpdate and the value ResetWheelCollider restores.
 */
#include "game/vehicles/controllers/SimpleWheelController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"

namespace Game::Vehicle {

using Engine::Time;

void SimpleWheelController::Awake() {
  if (!Wheel) Wheel = GetComponent<Engine::WheelCollider>();
  if (!WheelModel && transform()->ChildCount() > 0) WheelModel = transform()->GetChild(0);
  if (Engine::WheelCollider* wheel = Wheel.Get()) {
    startWheelRadius = wheel->Radius();
    maxWheelRadius = startWheelRadius * kMaxRadiusFactor;
  }
  slowUpdate.emplace([this] { SlowUpdate(); }, kSlowUpdateSeconds);
}

void SimpleWheelController::Update() {
  Engine::WheelCollider* wheel = Wheel.Get();
  Engine::Transform* model = WheelModel.Get();
  if (!wheel || !model || !wheel->IsActiveAndEnabled()) return;
  Engine::Vector3 position;
  Engine::Quaternion rotation;
  wheel->GetWorldPose(position, rotation);
  // A bike wheel takes only its height from the physics wheel; the other two coordinates stay on
  // WheelPoint.
  if (IsBikeWheel && WheelPoint) {
    const Engine::Vector3 point = WheelPoint->Position();
    position = {point.x, position.y, point.z};
  }
  model->SetPositionAndRotation(position, rotation);
}

void SimpleWheelController::FixedUpdate() {
  if (slowUpdate) slowUpdate->ProceedOnFixedUpdate();
}

void SimpleWheelController::SlowUpdate() {
  Engine::WheelCollider* wheel = Wheel.Get();
  if (!wheel || !wheel->IsActiveAndEnabled()) return;
  // Shrinking is twice as fast as growing: with a 0.02 step a call adds 0.02 in the air and
  // removes 0.04 on the ground. The min and max stop it exactly at the bounds.
  const float dt = Time::DeltaTime();
  if (!wheel->IsGrounded())
    wheel->SetRadius(std::min(wheel->Radius() + dt, maxWheelRadius));
  else if (wheel->Radius() > startWheelRadius)
    wheel->SetRadius(std::max(wheel->Radius() - 2 * dt, startWheelRadius));
}

void SimpleWheelController::ResetWheelCollider() {
  if (Engine::WheelCollider* wheel = Wheel.Get()) wheel->SetRadius(startWheelRadius);
}

}  // namespace Game::Vehicle
