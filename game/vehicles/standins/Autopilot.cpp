/*
 * Records what a driver has been told to do and, for a chase, gives the car one initial push. Both
 * public starts go through the private Init, which binds the body and sets isWorking; DeInit
 * releases the references but leaves cruiseVel, laps and tactic as they were.
 */
#include "game/vehicles/standins/Autopilot.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

void Autopilot::Init(Tactic newTactic, Engine::Rigidbody* vehicleBody) {
  tactic = newTactic;
  rootBody = vehicleBody;
  drivableVehicle = vehicleBody ? vehicleBody->GetComponent<DrivableVehicle>() : nullptr;
  isWorking = vehicleBody != nullptr;
}

void Autopilot::InitChase(Engine::Rigidbody* vehicleBody) {
  Init(Tactic::Chase, vehicleBody);
  if (!vehicleBody) return;
  if (const DrivableVehicle* car = drivableVehicle.Get()) cruiseVel = car->MaxSpeed;
  // Divides by 3.6 to turn km/h into m/s: a MaxSpeed of 180 is capped at 100 and launches at about
  // 27.8 m/s, while cruiseVel stays 180.
  vehicleBody->SetVelocity(vehicleBody->transform()->Forward() * (std::min(cruiseVel, SpeedLimit) / 3.6f));
}

void Autopilot::InitRace(std::vector<Engine::Ref<Engine::Transform>> wayPoints, Engine::Rigidbody* vehicleBody,
                         int rounds) {
  Init(Tactic::Race, vehicleBody);
  waypoints = std::move(wayPoints);
  laps = rounds;
  if (const DrivableVehicle* car = drivableVehicle.Get()) cruiseVel = car->MaxSpeed;
}

void Autopilot::DeInit() {
  ++deInitCount;
  isWorking = false;
  drivableVehicle.Reset();
  rootBody.Reset();
  waypoints.clear();
  DriverExit = false;
  DriverWasKilled = false;
}

void Autopilot::ChangeDropedCopKillEvent() { ++killEventChanges; }

void TransformerAutopilot::ChangeDropedCopKillEvent() { ++killEventChanges; }

}  // namespace Game::Vehicle
