/*
 * Gives each game event a default body that writes a debug log line, and ties the hub's lifetime
 * to the scene registry. The component registers in Awake and unregisters in OnDestroy, and
 * Instance asks the same registry. The hub holds its Event as a plain IEvent value, so calls
 * through it run the bodies here, not an override in a derived class.
 */
#include "game/missions/events/GameEventManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::GlobalComponent {

namespace {
using Registry = Engine::SceneSingleton<GameEventManager>;
}

void IEvent::GetLevelEvent(int level) { Engine::Log::Debug("GameEventManager: level {0} reached", level); }

void IEvent::NpcKilledEvent(Engine::Vector3 position, Character::Faction, Character::HitEntity*,
                            Character::HitEntity* killer) {
  // A null killer is accepted and only changes the end of the text. Faction and victim are left
  // unnamed because the log does not use them.
  Engine::Log::Debug("GameEventManager: kill at ({0:.1f}, {1:.1f}, {2:.1f}){3}", position.x, position.y, position.z,
                     killer ? "" : ", no killer");
}

namespace {
std::string VehicleName(const Vehicle::DrivableVehicle* vehicle) {
  // Lets the three vehicle events log a null vehicle instead of dereferencing it.
  return vehicle ? vehicle->gameObject()->Name() : std::string("no vehicle");
}
}  // namespace

void IEvent::GetIntoVehicleEvent(Vehicle::DrivableVehicle* vehicle) {
  Engine::Log::Debug("GameEventManager: GetIntoVehicleEvent '{0}'", VehicleName(vehicle));
}

void IEvent::GetOutVehicleEvent(Vehicle::DrivableVehicle* vehicle) {
  Engine::Log::Debug("GameEventManager: GetOutVehicleEvent '{0}'", VehicleName(vehicle));
}

void IEvent::VehicleDrawingEvent(Vehicle::DrivableVehicle* vehicle) {
  Engine::Log::Debug("GameEventManager: VehicleDrawingEvent '{0}'", VehicleName(vehicle));
}

GameEventManager& GameEventManager::Instance() { return Registry::Require("GameEventManager is not initialized"); }

void GameEventManager::Awake() { Registry::Register(this); }
void GameEventManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::GlobalComponent
