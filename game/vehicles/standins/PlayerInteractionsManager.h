#pragma once
// Stand-in for the player hub until the player lands: it puts the scene's hero into a vehicle and
// out again at once, with the hero's movers switched off and the hero hidden while it drives. It
// also carries the player's upgrade stats and the player's driver status.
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
  // The scene's hub, or null.
  static PlayerInteractionsManager* Instance();

  Engine::Ref<Vehicle::DrivableVehicle> LastDrivableVehicle;
  bool inVehicle = false;
  bool sitInVehicle = false;
  // The hero that gets in and out, and its behaviours that must rest while it drives.
  Engine::Ref<Engine::GameObject> Character;
  std::vector<Engine::Ref<Engine::Component>> DisableWhileDriving;
  Engine::Ref<Vehicle::DriverStatus> DriverStatus;
  // Where the camera looks when the hero is on foot; the hero itself when unset.
  Engine::Ref<Engine::Transform> CameraTarget;
  Stats::StatsManager stats;
  // What blocks a door on the way out.
  Engine::LayerMask ExitBlockingLayers;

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
