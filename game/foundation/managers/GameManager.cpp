#include "game/foundation/managers/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"

namespace Game::Managers {

namespace {
using Registry = Engine::SceneSingleton<GameManager>;
}

GameManager* GameManager::instance() { return Registry::Find(); }

void GameManager::Awake() { Registry::Register(this); }
void GameManager::HandleBoatCollider(bool on) {
  if (Engine::GameObject* collider = boatCollider.Get()) collider->SetActive(on);
}
void GameManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Managers
