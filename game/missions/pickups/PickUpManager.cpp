/*
 * Turns a request for money, bullets or a health pack into an object placed in the world. Each
 * Generate method picks a template name from the public tables, throws when there is none, and
 * passes the name to Place. The tables start empty, so they must be filled before the first
 * request.
 */
#include "game/missions/pickups/PickUpManager.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"

namespace Game::GlobalComponent {

namespace {

// Used for error texts. The switch has no default, so a compiler can warn about an enumerator
// added without a name; the final return covers values outside the enum.
const char* NameOf(Weapons::AmmoTypes type) {
  switch (type) {
    case Weapons::AmmoTypes::None:
      return "None";
    case Weapons::AmmoTypes::Pistol:
      return "Pistol";
    case Weapons::AmmoTypes::Rifle:
      return "Rifle";
    case Weapons::AmmoTypes::Heavy:
      return "Heavy";
    case Weapons::AmmoTypes::Shotgun:
      return "Shotgun";
    case Weapons::AmmoTypes::SMG:
      return "SMG";
  }
  return "Unknown";
}

const char* NameOf(HealthPackType type) {
  switch (type) {
    case HealthPackType::Random:
      return "Random";
    case HealthPackType::Small:
      return "Small";
    case HealthPackType::Medium:
      return "Medium";
    case HealthPackType::Large:
      return "Large";
  }
  return "Unknown";
}

}  // namespace

PickUpManager& PickUpManager::Instance() { return Engine::PlainSingleton<PickUpManager>::Instance(); }

Engine::GameObject* PickUpManager::Place(const std::string& templateName, Engine::Vector3 position) {
  Engine::GameObject* go = Engine::Templates::Instantiate(templateName, position, Engine::Quaternion::Identity());
  // A template that already carries a PickUp keeps its own kind; otherwise the template name
  // becomes the kind. A null result from Instantiate is passed on to the caller.
  if (go && !go->GetComponent<PickUp>()) go->AddComponent<PickUp>()->kind = templateName;
  return go;
}

Engine::GameObject* PickUpManager::GenerateMoneyOnPoint(Engine::Vector3 position) {
  if (MoneyPickups.empty()) throw std::runtime_error("Pickup Money not assigned!");
  return Place(MoneyPickups.front(), position);
}

Engine::GameObject* PickUpManager::GenerateBulletsOnPoint(Engine::Vector3 position, Weapons::AmmoTypes type) {
  auto it = BulletsPickups.find(type);
  if (it == BulletsPickups.end())
    throw std::runtime_error(std::string("Pickup bullets for weapon ") + NameOf(type) + " not assigned!");
  return Place(it->second, position);
}

Engine::GameObject* PickUpManager::GenerateHealthPackOnPoint(Engine::Vector3 position, HealthPackType type) {
  // Resolved before the lookup, so a failure names the size drawn, not Random. The draw maps
  // straight onto the enum values 0 to 2: a 1 becomes Medium.
  if (type == HealthPackType::Random) type = static_cast<HealthPackType>(Engine::Random::Shared().Range(0, 3));
  auto it = HealthPacks.find(type);
  if (it == HealthPacks.end())
    throw std::runtime_error(std::string("Pickup health pack ") + NameOf(type) + " not assigned!");
  return Place(it->second, position);
}

}  // namespace Game::GlobalComponent
