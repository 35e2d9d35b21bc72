#pragma once
// Stand-ins until motorbikes and helicopters land: the kind a body answers and what the player's
// hub reads of it. They move with the body's own physics and whatever controller they lend.
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

// Stand-in: a motorbike body; its seated dummy rider is the body's DummyDriver.
class DrivableMotorcycle : public DrivableVehicle {
 public:
  VehicleType GetVehicleType() const override { return VehicleType::Motorbike; }
};

// Stand-in: a helicopter body. Without a helicopter controller to report ground contact, the
// body's own flag says whether it stands on the ground.
class DrivableHelicopter : public DrivableVehicle {
 public:
  bool groundContact = true;

  VehicleType GetVehicleType() const override { return VehicleType::Copter; }
  bool IsGrounded() const { return groundContact; }
};

}  // namespace Game::Vehicle
