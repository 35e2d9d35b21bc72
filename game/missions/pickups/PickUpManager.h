#pragma once
// Stand-in until pickups land: places marker pickups made from templates at a point. The pickup's
// collection, its respawning and its effect on the player come with them.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"
#include "game/weapons/Weapon.h"

namespace Engine {
class GameObject;
}

namespace Game::GlobalComponent {

enum class HealthPackType { Random = -1, Small = 0, Medium = 1, Large = 2 };

// Marks a placed pickup with what it gives.
class PickUp : public Engine::Component {
 public:
  std::string kind;
};

class PickUpManager {
 public:
  // Made on first use.
  static PickUpManager& Instance();

  // Template names; the first money template is used.
  std::vector<std::string> MoneyPickups;
  std::map<Weapons::AmmoTypes, std::string> BulletsPickups;
  std::map<HealthPackType, std::string> HealthPacks;

  // Throws std::runtime_error "Pickup Money not assigned!" without a money template.
  Engine::GameObject* GenerateMoneyOnPoint(Engine::Vector3 position);
  // Throws "Pickup bullets for weapon <type> not assigned!" without a template for the type.
  Engine::GameObject* GenerateBulletsOnPoint(Engine::Vector3 position, Weapons::AmmoTypes type);
  // Random picks one of the three sizes. Throws "Pickup health pack <size> not assigned!" without
  // a template for the size.
  Engine::GameObject* GenerateHealthPackOnPoint(Engine::Vector3 position, HealthPackType type);

 private:
  static Engine::GameObject* Place(const std::string& templateName, Engine::Vector3 position);
};

}  // namespace Game::GlobalComponent
