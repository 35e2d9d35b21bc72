#pragma once
// Catalogue items: what the shop sells or the game hands out, each a component on a scene object
// with its ID. A weapon item stands for a weapon template.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Weapons {
class Weapon;
}

namespace Game::Items {

enum class ItemsTypes {
  None = -1,
  Weapon = 0,
  PatronContainer = 1,
  Clothes = 2,
  Accessory = 3,
  Ability = 4,
  Pack = 5,
  Bonus = 6,
  PowerUp = 7,
  Vehicle = 8,
  Money = 9,
  Animal = 10
};

class ShopVariables {
 public:
  bool isDivision = false;
  bool HideInShop = false;
  int price = 0;
  bool gemPrice = false;  // priced in gems, and counted among the gem-bought items
  bool InstantEquip = false;
  std::string Name;
  int MaxAmount = 1;
  int PerStackAmount = 1;
};

class GameItem : public Engine::Component {
 public:
  int ID = 0;
  ItemsTypes Type = ItemsTypes::None;
  Items::ShopVariables ShopVariables;
};

class GameItemWeapon : public GameItem {
 public:
  Engine::Ref<Weapons::Weapon> Weapon;

  GameItemWeapon() { Type = ItemsTypes::Weapon; }
};

}  // namespace Game::Items
