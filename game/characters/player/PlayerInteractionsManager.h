#pragma once
// Stand-in for the player's hub for getting into and out of vehicles until the vehicle entry lands:
// what the player's own step reads and calls, and an instant get-in and get-out that seats the hero
// with its body hidden while it drives. It also carries the player's driving upgrades and the
// player's driver status.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "game/characters/stats/StatsManager.h"

namespace Game::Vehicle {
class DrivableVehicle;
class DriverStatus;
}  // namespace Game::Vehicle

namespace Game::Character {

class PlayerInteractionsManager : public Engine::Component {
 public:
  // A vehicle faster than this (m/s) cannot be entered.
  static constexpr float MaxEnterSpeed = 20;

  // The registered hub, else the first in the scene, else null.
  static PlayerInteractionsManager* Instance();
  class Player* Player() const;  // the current player

  bool inVehicle = false;
  bool sitInVehicle = false;
  // The vehicle chosen, entered or last left.
  Engine::Ref<Vehicle::DrivableVehicle> LastDrivableVehicle;
  // Times the vehicles' temporary navigation obstacles were removed.
  int obstaclesRemoved = 0;
  // The hero that gets in and out, and its behaviours that must rest while it drives.
  Engine::Ref<Engine::GameObject> Character;
  std::vector<Engine::Ref<Engine::Component>> DisableWhileDriving;
  Engine::Ref<Vehicle::DriverStatus> DriverStatus;
  // Where the camera looks when the hero is on foot; the hero itself when unset.
  Engine::Ref<Engine::Transform> CameraTarget;
  Stats::StatsManager stats;
  // What blocks a door on the way out.
  Engine::LayerMask ExitBlockingLayers;

  // Seats the player in the last vehicle at once (the walk to it has ended).
  void InteractionWithVehicle();
  // Whether the last vehicle can be entered: it exists and is slower than MaxEnterSpeed.
  bool IsAbleToInteractWithVehicle() const;
  void RemoveObstacles();

  bool IsDrivingAVehicle() const { return inVehicle; }
  // False (with a log line) when the vehicle refuses the hero.
  bool InstantEnterVehicle(Vehicle::DrivableVehicle* vehicle, bool isTransformer = false);
  void InstantExitVehicle();
  // The stamina and the driver's health regenerate while driving.
  void RegenerateStats();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
