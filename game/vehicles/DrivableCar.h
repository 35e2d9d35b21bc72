#pragma once
// The car kind of the body: the door and interior animation while getting in and out, the reset of
// a car lying on its side, the wheel ground check and the anti-roll torque.
#include <vector>

#include "game/vehicles/DrivableVehicle.h"

namespace Engine {
class WheelCollider;
}

namespace Game::Vehicle {

class SteeringWheels;

class DrivableCar : public DrivableVehicle {
 public:
  static constexpr float kResetSeconds = 3;
  static constexpr float kResetBelowKmh = 5;
  static constexpr float kResetLift = 3;

  Engine::Ref<SteeringWheels> steeringWheels;
  Engine::Ref<VehicleSpecific> vehicleSpecific;  // the interior lent for a door animation only
  bool whileDoorOpenLock = false;
  std::vector<Engine::Ref<Engine::WheelCollider>> wheels;
  bool HasEnterAnim = true;
  bool HasExitAnim = true;
  float resetTime = 0;

  VehicleType GetVehicleType() const override { return VehicleType::Car; }
  bool HasExitAnimation() const override { return HasExitAnim; }
  bool HasEnterAnimation() const override { return HasEnterAnim; }
  void ApplyStabilization(float force) override;
  void CheckLocationOnGround() override;
  void Awake() override;
  void DeInit() override;
  bool IsAbleToEnter() override;
  void Drive(Character::HitEntity* driver) override;
  void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) override;

  void ResetCar();
  void Update() override;

 private:
  Engine::Routine ReturnToPoolVehicleSpecific(float timeDelay);
};

}  // namespace Game::Vehicle
