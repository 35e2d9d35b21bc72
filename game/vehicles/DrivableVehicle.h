#pragma once
// Stand-in until the drivable vehicle body lands: only what the characters read of a vehicle.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Rigidbody;
}

namespace Game::Vehicle {

class DriverStatus;
class VehicleStatus;

class DrivableVehicle : public Engine::Component {
 public:
  std::string carName;
  Engine::Ref<VehicleStatus> vehStatus;
  Engine::Ref<DriverStatus> CurrentDriver;
  Engine::Ref<Engine::Rigidbody> MainRigidbody;

  // Signed speed along the body's forward axis in km/h; 0 without a body.
  float Speed() const;
};

}  // namespace Game::Vehicle
