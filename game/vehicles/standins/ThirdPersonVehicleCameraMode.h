#pragma once
// Stand-in until the vehicle camera lands: the third-person camera under the vehicle mode's kind,
// following behind the driven vehicle with the third-person settings, aimed above its roof.
#include "game/camera/config/Config.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"

namespace Game::Vehicle {

class ThirdPersonVehicleCameraMode : public Character::ThirdPersonCameraMode {
 public:
  Character::Modes::Type Type() const override { return Character::Modes::Type::ThirdPersonVehicle; }
  // Far enough behind a car to see it whole.
  void OnActivate() override {
    ThirdPersonCameraMode::OnActivate();
    if (Character::Config* store = config.Get()) store->SetFloat("Default", "Distance", kDistance);
  }

 protected:
  bool WritesDrivingFlag() const override { return false; }
  // Looks at the roof rather than the wheels.
  Engine::Vector3 GetOffsetPos() const override { return {0, kTargetHeight, 0}; }

 private:
  static constexpr float kTargetHeight = 1.4f;
  static constexpr float kDistance = 6;
};

}  // namespace Game::Vehicle
