#pragma once
// Stand-in until the drivable vehicle body lands: the vehicle body's HitEntity, which knows who
// drives it. The vehicle's root object is the parent of the status's object.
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
};

}  // namespace Game::Vehicle
