#pragma once
// The pooled driving controller a vehicle body borrows while the player drives: the control panel,
// the camera, the interior and the engine sound, and the per-step work of its kind.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/camera/modes/ModeType.h"
#include "game/vehicles/VehicleType.h"

namespace Engine {
class AudioSource;
class Collision;
class Rigidbody;
}  // namespace Engine

namespace Game::Character {
class PlayerInteractionsManager;
}

namespace Game::Vehicle {

class DrivableVehicle;
class VehicleSpecific;

class VehicleController : public Engine::Component {
 public:
  static constexpr float MagicConstant = 0.083f;

  Character::Modes::Type CameraModeType = Character::Modes::Type::ThirdPersonVehicle;
  std::string ConfigName = "Default";
  Vehicle::VehicleType VehicleType = Vehicle::VehicleType::Car;
  Engine::Ref<Engine::AudioSource> EngineAudioSource;
  Engine::Ref<Engine::AudioSource> BrakeAudioSource;
  // The player's hub, through which the controller reaches the player and its driving stats.
  Engine::Ref<Character::PlayerInteractionsManager> player;
  bool IsInitialized = false;
  Engine::Ref<Engine::Rigidbody> MainRigidbody;
  Engine::Ref<Vehicle::DrivableVehicle> DrivableVehicle;
  Engine::Vector3 primordialCenterOfMass;
  Engine::Ref<Vehicle::VehicleSpecific> VehicleSpecific;
  bool engineEnabled = true;

  // ---- the overridable operations, in slot order
  virtual Vehicle::VehicleType GetVehicleType() const { return VehicleType; }
  virtual void Init(Vehicle::DrivableVehicle* vehicle);
  virtual void Animate(Vehicle::DrivableVehicle* vehicle) { (void)vehicle; }
  virtual void DeInit();
  void FixedUpdate() override;
  virtual void DeInit(std::function<void()> callbackAfterDeInit);
  virtual void StopVehicle(bool inMoment) { (void)inMoment; }
  virtual void Particles(const Engine::Collision& collision) { (void)collision; }
  virtual void EnableEngine() { engineEnabled = true; }
  virtual void DisableEngine() { engineEnabled = false; }
  virtual bool EnabledToExit() { return true; }
  virtual void DropFrom() {}
  virtual void Drowning() { DisableEngine(); }
  virtual void SetCameraFollowTarget(Vehicle::DrivableVehicle* vehicle);

  void SetInitialization(bool value) { IsInitialized = value; }

 protected:
  // The base step found the vehicle drowning: the kind's own step does not drive it either, so the
  // engine stays off and the brakes stay on.
  bool drowning = false;
};

}  // namespace Game::Vehicle
