/*
 * Links a damageable status to the vehicle above it in the hierarchy and marks that vehicle's
 * colliders for the camera. Awake finds the vehicle, and the driver lookup and both marker methods
 * then go through that reference.
 */
#include "game/vehicles/VehicleStatus.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/camera/collision/ViewCollision.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"

namespace Game::Vehicle {

DriverStatus* VehicleStatus::GetVehicleDriver() const {
  DrivableVehicle* vehicle = rootDrivableVehicle.Get();
  return vehicle != nullptr ? vehicle->CurrentDriver.Get() : nullptr;
}

void VehicleStatus::Awake() {
  HitEntity::Awake();
  if (!MainCollider) MainCollider = GetComponent<Engine::Collider>();
  if (!rootDrivableVehicle) rootDrivableVehicle = GetComponentInParent<DrivableVehicle>(true);
}

namespace {
// The camera reads the marker on each collider's own object.
std::vector<Engine::Collider*> VehicleColliders(const VehicleStatus& status) {
  // With no vehicle the search starts at the status's own object. Inactive children are included,
  // so a collider that is switched on later already carries the marker.
  const DrivableVehicle* vehicle = status.rootDrivableVehicle.Get();
  const Engine::GameObject* root = vehicle ? vehicle->gameObject() : status.gameObject();
  return root->GetComponentsInChildren<Engine::Collider>(true);
}
}  // namespace

// The check before adding keeps repeated calls, or two colliders on one object, from stacking
// markers.
void VehicleStatus::SetCameraIgnoreCollision() {
  for (Engine::Collider* c : VehicleColliders(*this))
    if (!c->GetComponent<Character::IgnoreCollision>()) c->gameObject()->AddComponent<Character::IgnoreCollision>();
}

void VehicleStatus::RemoveCameraIgnoreCollision() {
  for (Engine::Collider* c : VehicleColliders(*this))
    if (auto* ignore = c->GetComponent<Character::IgnoreCollision>()) Engine::Destroy(ignore);
}

}  // namespace Game::Vehicle
