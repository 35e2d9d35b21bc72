#pragma once
// Stand-ins until the navigation-mesh autopilot lands: the driver of a police, transformer or race
// car. A chase only launches the car along its nose; the race start, the end and the swap of the
// dropped driver's kill event are recorded, for the traffic manager's bookkeeping to be checked.
// The autopilot proper (steering, sensors, drops, laps) replaces them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Game::Vehicle {

class DrivableVehicle;

class Autopilot : public Engine::Component {
 public:
  enum class Tactic { Chase = 0, WaypointTour = 1, Race = 2 };

  // Cap of the starting chase speed, km/h.
  static constexpr float SpeedLimit = 100;

  // The driver got out, or was killed at the drop.
  bool DriverExit = false;
  bool DriverWasKilled = false;
  bool isWorking = false;
  Tactic tactic = Tactic::Chase;
  float cruiseVel = 20;  // km/h
  Engine::Ref<DrivableVehicle> drivableVehicle;
  Engine::Ref<Engine::Rigidbody> rootBody;
  std::vector<Engine::Ref<Engine::Transform>> waypoints;
  int laps = 0;
  // Calls recorded by the stand-in.
  int deInitCount = 0;
  int killEventChanges = 0;

  // Chases the player: the car is launched along its forward axis at its top speed, capped.
  void InitChase(Engine::Rigidbody* vehicleBody);
  // Follows the closed course of waypoints for `rounds` laps; the stand-in only records them.
  void InitRace(std::vector<Engine::Ref<Engine::Transform>> wayPoints, Engine::Rigidbody* vehicleBody, int rounds);
  void DeInit();
  // Unsubscribes from the death of the driver that got out.
  virtual void ChangeDropedCopKillEvent();

 private:
  void Init(Tactic newTactic, Engine::Rigidbody* vehicleBody);
};

// A transformer car's autopilot, whose drop turns the car into its robot.
class TransformerAutopilot : public Autopilot {
 public:
  void ChangeDropedCopKillEvent() override;
};

}  // namespace Game::Vehicle
