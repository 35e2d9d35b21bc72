/*
 * Handles one player death at a time: OnPlayerDie announces it, and a delayed call then resurrects
 * the player, clears both flags and announces the return.
 */
#include "game/characters/player/PlayerDieManager.h"

#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"

namespace Game::Character {

namespace {
using Registry = Engine::SceneSingleton<PlayerDieManager>;
}

PlayerDieManager* PlayerDieManager::Instance() { return Registry::Find(); }

void PlayerDieManager::OnPlayerDie() {
  if (deadEventTriggered) return;
  deadEventTriggered = true;
  PlayerDiedEvent.Invoke(Engine::Time::GameTime());
  if (PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance())
    hub->SwitchInOutVehicleButtons(false, false, false);
  Invoke("Resurrect", ResurrectDelay, [this] {
    // Looked up when the delay ends, not at death. Without a player the flags are still cleared
    // and the event still fires.
    const PlayerManager* players = PlayerManager::Instance();
    if (Player* player = players ? players->CurrentPlayer() : nullptr) player->ResurrectAtStart();
    // Cleared before the event, so a death caused by one of its listeners starts a new sequence.
    deadEventTriggered = false;
    dieInCar = false;
    PlayerResurrectEvent.Invoke(Engine::Time::GameTime());
  });
}

void PlayerDieManager::Awake() { Registry::Register(this); }
void PlayerDieManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Character
