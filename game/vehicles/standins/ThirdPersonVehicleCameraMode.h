#pragma once
// Stand-in until the vehicle camera lands: the third-person camera under the vehicle mode's kind,
// following behind the driven vehicle with the third-person settings.
#include "game/camera/modes/ThirdPersonCameraMode.h"

namespace Game::Vehicle {

class ThirdPersonVehicleCameraMode : public Character::ThirdPersonCameraMode {
 public:
  Character::Modes::Type Type() const override { return Character::Modes::Type::ThirdPersonVehicle; }

 protected:
  bool WritesDrivingFlag() const override { return false; }
};

}  // namespace Game::Vehicle
