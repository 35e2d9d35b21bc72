/*
 * Sorts trigger contacts by the components found on the touching collider. Enter and exit handle
 * what changes once, the hub's current animal and the buttons, while stay keeps offering a vehicle
 * for as long as it overlaps. The class holds no state of its own: results go to the interactions
 * hub and the game manager, and a step whose manager is absent is skipped.
 */
#include "game/characters/sensors/CharacterSensor.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/city/population/TalkingObject.h"
#include "game/foundation/managers/GameManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/TrainSpecific.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Game::Character {

namespace {

void Show(Engine::Ref<Engine::GameObject>& button, bool visible) {
  if (Engine::GameObject* go = button.Get()) go->SetActive(visible);
}

Managers::GameManager* Game() { return Managers::GameManager::instance(); }

}  // namespace

void CharacterSensor::OnTriggerEnter(Engine::Collider& other) {
  if (auto* talker = other.GetComponentInParent<TalkingObject>()) talker->TalkPhraseOfType(PhraseType::Greeting);
  if (auto* animal = other.GetComponent<Vehicle::AnimalSpecific>()) {
    if (PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance()) {
      // The animal's skeleton and rig are prepared with riding.
      hub->currentAnimal = animal;
      Show(hub->GetInVehicleButton, false);
    }
  }
  if (other.GetComponent<Vehicle::TrainSpecific>())
    if (Managers::GameManager* game = Game()) Show(game->trainGetInBtn, true);
}

void CharacterSensor::OnTriggerExit(Engine::Collider& other) {
  if (other.GetComponent<Vehicle::AnimalSpecific>()) {
    if (PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance()) hub->currentAnimal.Reset();
    if (Managers::GameManager* game = Game()) Show(game->getOnAnimal, false);
  }
  if (other.GetComponent<Vehicle::TrainSpecific>())
    if (Managers::GameManager* game = Game()) Show(game->trainGetInBtn, false);
}

void CharacterSensor::OnTriggerStay(Engine::Collider& other) {
  auto* vehicle = other.GetComponentInParent<Vehicle::DrivableVehicle>();
  // The hub is looked up just for vehicles, so the one test below covers both a collider without a
  // vehicle and an absent hub.
  PlayerInteractionsManager* hub = vehicle ? PlayerInteractionsManager::Instance() : nullptr;
  if (!hub) return;
  const Player* p = hub->Player();
  // Without a player the vehicle still counts as a candidate for the nearest one.
  if (p && p->MoveToCar)
    hub->AddObstacle(vehicle);
  else
    hub->NewNearestVehicle(vehicle);
}

}  // namespace Game::Character
