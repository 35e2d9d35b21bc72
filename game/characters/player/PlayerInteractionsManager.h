#pragma once
// Stand-in for the player's hub for getting into and out of vehicles until the vehicle entry lands:
// only what the player's own step reads and calls.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Vehicle {
class DrivableVehicle;
}

namespace Game::Character {

class PlayerInteractionsManager : public Engine::Component {
 public:
  // A vehicle faster than this (m/s) cannot be entered.
  static constexpr float MaxEnterSpeed = 20;

  // The registered hub, else the first in the scene, else null.
  static PlayerInteractionsManager* Instance();

  bool inVehicle = false;
  // The vehicle chosen, entered or last left.
  Engine::Ref<Vehicle::DrivableVehicle> LastDrivableVehicle;
  // Times the vehicles' temporary navigation obstacles were removed.
  int obstaclesRemoved = 0;

  // Seats the player in the last vehicle at once (the walk to it has ended).
  void InteractionWithVehicle();
  // Whether the last vehicle can be entered: it exists and is slower than MaxEnterSpeed.
  bool IsAbleToInteractWithVehicle() const;
  void RemoveObstacles();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
