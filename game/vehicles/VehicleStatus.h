#pragma once
// Stand-in until vehicle damage and destruction land: the vehicle body's HitEntity, which knows who
// drives it, whether the camera may stop at it and that no vehicle is armoured yet. The vehicle's
// root object is the parent of the status's object.
#include "engine/core/Object.h"
#include "game/characters/damage/HitEntity.h"

namespace Game::Vehicle {

class DrivableVehicle;
class DriverStatus;

class VehicleStatus : public Character::HitEntity {
 public:
  Engine::Ref<DrivableVehicle> rootDrivableVehicle;

  // The root vehicle's current driver; null when nobody drives or the status has no vehicle.
  DriverStatus* GetVehicleDriver() const;
  bool IsArmored() const { return false; }
  // While driven the camera passes through the vehicle's colliders.
  void SetCameraIgnoreCollision();
  void RemoveCameraIgnoreCollision();

  void Awake() override;
};

}  // namespace Game::Vehicle
