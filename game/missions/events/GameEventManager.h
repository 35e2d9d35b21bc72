#pragma once
// Stand-in for the game-event hub of quests and achievements: the scene's instance and the events
// that gameplay raises on it, which only log until the quests and achievements land.
#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"

namespace Game::Character {
class HitEntity;
enum class Faction;
}  // namespace Game::Character

namespace Game::Vehicle {
class DrivableVehicle;
}

namespace Game::GlobalComponent {

// The game events that reach the active quest tasks and achievements.
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void GetLevelEvent(int level);
  virtual void NpcKilledEvent(Engine::Vector3 position, Character::Faction faction, Character::HitEntity* victim,
                              Character::HitEntity* killer);
  virtual void GetIntoVehicleEvent(Vehicle::DrivableVehicle* vehicle);
  virtual void GetOutVehicleEvent(Vehicle::DrivableVehicle* vehicle);
  // The vehicle is drowning.
  virtual void VehicleDrawingEvent(Vehicle::DrivableVehicle* vehicle);
};

class GameEventManager : public Engine::Component {
 public:
  // The registered hub; raises "GameEventManager is not initialized" when there is none.
  static GameEventManager& Instance();

  IEvent Event;
  // Stand-ins until quests land: no massacre task ever runs, and the quest arrow has nothing to
  // point at.
  static bool MassacreTaskActive() { return false; }
  static void RefreshQwestArrow() {}

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::GlobalComponent
