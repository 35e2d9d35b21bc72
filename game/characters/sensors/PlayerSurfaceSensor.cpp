#include "game/characters/sensors/PlayerSurfaceSensor.h"

#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"

namespace Game::Character {

// No death manager exists yet to take OnResurrect as its listener.
void PlayerSurfaceSensor::Init() { CheckSurface(); }

void PlayerSurfaceSensor::FixedUpdate() {
  CheckSurface();
  Player* p = player.Get();
  if (!p) return;
  const PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  if (hub && hub->inVehicle) p->CheckDrowning();
}

}  // namespace Game::Character
