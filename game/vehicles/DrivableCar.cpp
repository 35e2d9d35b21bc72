/*
 * Adds to the shared vehicle body what a car needs: door animations, ground contact, anti-roll
 * torque and righting. For a door, an interior is borrowed from the pool, shown in place of the
 * simple model and handed back by a timed routine, or sooner by Drive or DeInit. Whichever path
 * returns it, the event registered with the pool clears the car's reference and lock, so that
 * cleanup lives in one place.
 */
#include "game/vehicles/DrivableCar.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/controllers/SteeringWheels.h"
#include "game/vehicles/controllers/VehicleController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"

namespace Game::Vehicle {

using Engine::GameObject;
using Engine::Log;
using Engine::Quaternion;
using Engine::Vector3;
using GlobalComponent::PoolManager;
using PoolEvent = GlobalComponent::PoolEventProcessor::PoolEvent;

void DrivableCar::Awake() {
  DrivableVehicle::Awake();
  steeringWheels = GetComponentInChildren<SteeringWheels>(true);
  if (!steeringWheels) Log::Warning("Drivable car without steeringWheels");
  wheels.clear();
  for (Engine::WheelCollider* wheel : GetComponentsInChildren<Engine::WheelCollider>(true)) wheels.emplace_back(wheel);
  if (wheels.empty()) Log::Error("Drivable car without wheels");
}

void DrivableCar::DeInit() {
  // The interior is parented to the car, so it goes back first; otherwise it would stay attached
  // to a car that is being put away.
  if (VehicleSpecific* interior = vehicleSpecific.Get()) PoolManager::Instance().ReturnToPool(interior);
  DrivableVehicle::DeInit();
}

bool DrivableCar::IsAbleToEnter() { return DrivableVehicle::IsAbleToEnter() && !whileDoorOpenLock && !DeepInWater; }

void DrivableCar::Drive(Character::HitEntity* driver) {
  // Returned before the base class borrows a controller: the return event shows the simple model
  // again, and the base Drive then hides it once the controller is in place.
  if (VehicleSpecific* interior = vehicleSpecific.Get()) PoolManager::Instance().ReturnToPool(interior);
  DrivableVehicle::Drive(driver);
}

void DrivableCar::CheckLocationOnGround() {
  // Without wheels OnGround keeps its last value.
  if (wheels.empty()) return;
  bool grounded = false;
  for (auto& wheel : wheels)
    if (wheel && wheel->IsActiveAndEnabled() && wheel->IsGrounded()) grounded = true;
  OnGround = grounded;
}

// Sums, over the usable wheels, the suspension travel as a fraction times the sideways lever to
// the centre of mass. With a suspension distance of 0.2, a left wheel displaced 0.05 and 0.8 from
// the centre adds 0.25 * 0.8 = 0.2; a right one displaced 0.15 adds 0.75 * -0.8 = -0.6. The torque
// is then -0.4 * force about the body's forward axis.
void DrivableCar::ApplyStabilization(float force) {
  if (!OnGround) return;
  Engine::Rigidbody* body = GetMainRigidbody();
  if (!body) return;
  const Vector3 com = VehiclePoints.CenterOfMass ? VehiclePoints.CenterOfMass->Position() : body->Position();
  const Vector3 right = body->transform()->Right();
  float sum = 0;
  for (auto& ref : wheels) {
    Engine::WheelCollider* wheel = ref.Get();
    // A zero suspension distance would divide by zero below.
    if (!wheel || !wheel->IsActiveAndEnabled() || wheel->SuspensionDistance() <= 0) continue;
    Vector3 pose;
    Quaternion rotation;
    wheel->GetWorldPose(pose, rotation);
    const Vector3 at = wheel->transform()->Position();
    sum += Vector3::Distance(pose, at) / wheel->SuspensionDistance() * Vector3::Dot(com - at, right);
  }
  body->AddRelativeTorque(Vector3::Forward() * (sum * force));
}

void DrivableCar::Update() { ResetCar(); }

void DrivableCar::ResetCar() {
  Engine::Rigidbody* body = GetMainRigidbody();
  if (!body || body->IsKinematic() || Speed() >= kResetBelowKmh) return;
  const float roll = transform()->EulerAngles().z;
  // The angle is read as 0 to 360, so 350 is a lean of 10 degrees and counts as upright, while 90
  // and 270 are the two sides.
  if (!(roll > 60 && roll < 300)) return;
  resetTime += Engine::Time::DeltaTime();
  if (resetTime <= kResetSeconds) return;
  // The heading is kept while pitch and roll are zeroed; the lift then lets the car drop back from
  // above.
  body->SetRotation(Quaternion::Euler(0, transform()->EulerAngles().y, 0));
  body->SetPosition(body->Position() + Vector3::Up() * kResetLift);
  resetTime = 0;
}

void DrivableCar::OpenVehicleDoor(VehicleDoor door, bool isGettingIn) {
  // One interior at a time, and none while a controller is attached.
  if (controller || vehicleSpecific || !VehicleSpecificPrefab) return;
  PoolManager& pool = PoolManager::Instance();
  VehicleSpecific* interior = pool.GetFromPool<VehicleSpecific>(VehicleSpecificPrefab.Get());
  if (!interior) return;
  vehicleSpecific = interior;
  whileDoorOpenLock = true;
  // The car may be gone when the pool runs the event, so the lambda holds a reference it can test
  // instead of this.
  Engine::Ref<DrivableCar> self = this;
  pool.AddBeforeReturnEvent(interior->gameObject(), PoolEvent([self](GameObject*) {
                              DrivableCar* car = self.Get();
                              if (!car) return;
                              car->vehicleSpecific.Reset();
                              car->whileDoorOpenLock = false;
                              // With a controller attached the simple model has to stay hidden.
                              if (!car->controller && car->SimpleModel) car->SimpleModel->SetActive(true);
                            }));
  if (SimpleModel) SimpleModel->SetActive(false);
  Engine::Rigidbody* body = GetMainRigidbody();
  interior->transform()->SetParent(body ? body->transform() : transform());
  interior->transform()->SetLocalPosition(Vector3::Zero());
  interior->transform()->SetLocalRotation(Quaternion::Identity());
  float delay = 1;
  if (auto* car = dynamic_cast<CarSpecific*>(interior)) {
    delay = car->GetOutAnimationTime;
    if (Engine::Animator* animator = car->CarAnimator.Get()) {
      animator->SetBool(CarSpecific::EnterInCarAnimatorBool, isGettingIn);
      animator->SetTrigger(door == VehicleDoor::RightDoor ? CarSpecific::RightDoorOpenTrigger
                                                          : CarSpecific::LeftDoorOpenTrigger);
    }
  }
  StartRoutine(ReturnToPoolVehicleSpecific(delay));
}

// The entry lock lifts halfway and the interior goes back at the end: a delay of 2 frees the door
// after 1 second and returns the interior after 2.
Engine::Routine DrivableCar::ReturnToPoolVehicleSpecific(float timeDelay) {
  co_await Engine::WaitForSeconds(timeDelay * 0.5f);
  whileDoorOpenLock = false;
  co_await Engine::WaitForSeconds(timeDelay * 0.5f);
  // Read again after the waits, since Drive or DeInit may have returned the interior meanwhile.
  if (VehicleSpecific* interior = vehicleSpecific.Get()) {
    PoolManager::Instance().ReturnToPool(interior);
    Log::Debug("Returing to pool");
  }
}

}  // namespace Game::Vehicle
