#pragma once
// The cars of the game scene: two parked by the hero's start, the player hub that puts the hero in
// and out, the demo's "Action within 3 m" trigger and a monitor of the driven car.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Vehicle {
class DrivableVehicle;
}

namespace Content {

// Demo trigger until the player's own get-in and get-out land: the Action button (or E) within
// 3 m of a car opens its door and puts the hero in once the door lets it; pressed while driving it
// puts the hero out.
class VehicleActionTrigger : public Engine::Component {
 public:
  float reach = 3;
  void Update() override;

 private:
  Engine::Ref<Game::Vehicle::DrivableVehicle> pending_;
  bool actionWasHeld_ = false;
};

// Logs the driven car's speed and gear every second.
class DrivingMonitor : public Engine::Component {
 public:
  float logEvery = 1;
  void Update() override;

 private:
  float nextLog_ = 0;
};

void BuildVehicleDemo(Engine::GameObject* hero);

}  // namespace Content
