#include "game/vehicles/VehicleStatus.h"

#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"

namespace Game::Vehicle {

DriverStatus* VehicleStatus::GetVehicleDriver() const {
  DrivableVehicle* vehicle = rootDrivableVehicle.Get();
  return vehicle != nullptr ? vehicle->CurrentDriver.Get() : nullptr;
}

}  // namespace Game::Vehicle
