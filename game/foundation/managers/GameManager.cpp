/*
 * Keeps the hub in a scene registry from Awake to OnDestroy and passes two small requests on to
 * scene objects. Their references are resolved at each use, so an empty one just skips its step.
 */
#include "game/foundation/managers/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"

namespace Game::Managers {

namespace {
using Registry = Engine::SceneSingleton<GameManager>;
}

GameManager* GameManager::instance() { return Registry::Find(); }

void GameManager::Awake() { Registry::Register(this); }
void GameManager::HandleBoatCollider(bool on) {
  if (Engine::GameObject* collider = boatCollider.Get()) collider->SetActive(on);
}
void GameManager::GetInSpecialVehicle() {
  Engine::Log::Info("Internet not avaiable");
  // Hidden before the click is sent, so the button's handlers run with the label already off.
  if (Engine::GameObject* label = getInBtnAdText.Get()) label->SetActive(false);
  if (Engine::Button* button = getinBtn.Get()) button->onClick.Invoke();
}

void GameManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Managers
