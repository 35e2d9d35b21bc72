#pragma once
// Drives a car from the two virtual axes: pull force while all wheels touch, wheel torques, brakes
// when the throttle opposes the motion, six gears, engine pitch, brake lights and scratch sparks.
#include <memory>
#include <vector>

#include "game/vehicles/controllers/VehicleController.h"

namespace Engine {
class PhysicMaterial;
class WheelCollider;
}  // namespace Engine

namespace Game::Vehicle {

class CarSpecific;
class VehicleSound;
class VehicleStatus;

class CarController : public VehicleController {
 public:
  static constexpr const char* SteerAxeName = "Horizontal";
  static constexpr const char* ThrottleAxeName = "Vertical";
  static constexpr float SteerMaxAngle = 30;
  static constexpr float EngineTorque = 30000;
  static constexpr float PullForce = 800000;
  static constexpr float RotateForce = 1000;
  static constexpr float StabilizationForce = 3000000;
  static constexpr float IdleEnginePitch = 0.3f;
  static constexpr int GearsCount = 6;
  static constexpr float BrakeTorque = 100;
  static constexpr float normalizedImpactAngle = 0.7f;
  static constexpr float minScratchVelocity = 3;
  static constexpr float lastGearOverallPercentage = 0.3f;
  static constexpr float StartPitch = 0.7f;
  static constexpr float relativeSpeedForStrongHit = 30;

  // Resolved by name when a car controller wakes; -1 until then.
  static inline int characterLayerNumber = -1;
  static inline int smallDynamicLayerNumber = -1;
  static inline int terrainLayerNumber = -1;
  static inline int staticObjectLayerNumber = -1;
  static inline int complexStaticObjectLayerNumber = -1;
  static inline int bigDynamicLayerNumber = -1;
  static inline int defaultLayerNumber = -1;

  Engine::Ref<Engine::GameObject> ScratchParticles;
  float speed = 0;  // signed, km/h
  std::shared_ptr<Engine::PhysicMaterial> minFrictionMaterial;
  std::shared_ptr<Engine::PhysicMaterial> standartFrictionMaterial;
  Engine::Ref<CarSpecific> carSpecific;
  Engine::Ref<VehicleStatus> vehicleStatus;
  std::vector<Engine::Ref<Engine::WheelCollider>> wheels;
  std::vector<Engine::Ref<Engine::WheelCollider>> steerWheels;
  float hitTimer = 0;
  std::function<void()> deInitAction;
  Engine::Ref<VehicleSound> vehicleSound;
  int currGear = 0;
  float speedToNextGear = 0;  // km/h
  float gearEffect = 1;
  float shiftGearTimer = 0;
  float shiftGearTimeOut = 0;
  float averageSpeed = 0;
  bool reducePitch = false;
  bool isBraking = false;
  bool inited = false;

  Vehicle::VehicleType GetVehicleType() const override { return Vehicle::VehicleType::Car; }
  void Init(Vehicle::DrivableVehicle* vehicle) override;
  void Animate(Vehicle::DrivableVehicle* vehicle) override;
  void FixedUpdate() override;
  using VehicleController::DeInit;
  void DeInit(std::function<void()> callbackAfterDeInit) override;
  void StopVehicle(bool inMoment) override;
  void Particles(const Engine::Collision& collision) override;
  bool EnabledToExit() override;
  void Drowning() override;
  virtual void ProceedEnginePitchSound(float throttle);
  virtual void ShiftGears(float throttle);
  virtual void BrakeEffect();

  float CalcMaxSpeed(bool isReverse) const;
  float CalcSpeedKmh() const;
  bool OnGround() const;
  void ProceedEngineSound(int id);
  void OnHit(Engine::Vector3 point);
  void FixStuckState(float speed, float throttel) { (void)speed, (void)throttel; }
  void DeferredDeInit();

  void Awake() override;
  void Update() override;

 private:
  // The axis from the on-screen controls, else the keyboard's (desktop play).
  static float Axis(const char* name);
  // A top speed of zero leaves no gear steps to take; the gears and the pitch then rest.
  bool HasGears() const { return speedToNextGear > 0; }
};

}  // namespace Game::Vehicle
