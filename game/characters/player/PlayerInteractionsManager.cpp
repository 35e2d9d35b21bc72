#include "game/characters/player/PlayerInteractionsManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Character {

namespace {
using Registry = Engine::SceneSingleton<PlayerInteractionsManager>;
}

PlayerInteractionsManager* PlayerInteractionsManager::Instance() { return Registry::Find(); }

void PlayerInteractionsManager::InteractionWithVehicle() {
  if (!LastDrivableVehicle) return;
  RemoveObstacles();
  Engine::Log::Info("Interaction allowed");
  inVehicle = true;
}

bool PlayerInteractionsManager::IsAbleToInteractWithVehicle() const {
  const Vehicle::DrivableVehicle* vehicle = LastDrivableVehicle.Get();
  return vehicle && std::fabs(vehicle->Speed()) / 3.6f < MaxEnterSpeed;
}

void PlayerInteractionsManager::RemoveObstacles() { ++obstaclesRemoved; }

void PlayerInteractionsManager::Awake() { Registry::Register(this); }
void PlayerInteractionsManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Character
