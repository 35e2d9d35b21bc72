#pragma once
// The weapon slots of a character, and the attack request that waits for the attack animation.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/weapons/Weapon.h"

namespace Game::Items {
class GameItem;
}

namespace Game::Weapons {

class WeaponSlot {
 public:
  WeaponSlotTypes WeaponSlotType = WeaponSlotTypes::None;
  Engine::Ref<Weapon> WeaponPrefab;    // the template of the equipped weapon
  Engine::Ref<Weapon> WeaponInstance;  // its live copy from the pool, under the placeholder
  Engine::Ref<Engine::GameObject> Placeholder;
  Engine::Ref<Items::GameItem> BuyToUnlock;

  // Without an unlocking item always; else once the shop owns it.
  bool Available() const;
};

class WeaponSet {
 public:
  std::vector<WeaponSlot> Slots;
  bool Locked = false;

  Weapon* WeaponInSlot(int index) const;
  bool SlotIsEmpty(int index) const { return WeaponInSlot(index) == nullptr; }
  int FirstSlotOfType(WeaponSlotTypes type) const;
  WeaponSlot* GetFirstSlotOfType(WeaponSlotTypes type);
  WeaponSlot* GetEmptySlotOfType(WeaponSlotTypes type);
  // Where the shop puts a bought weapon: a free, available slot of the type or a Universal one.
  int GetEmptySlotOfTypeInt(WeaponSlotTypes type) const;
};

class AttackTargetParameters {
 public:
  Weapons::AttackMethod AttackMethod = Weapons::AttackMethod::None;
  Engine::Ref<Character::HitEntity> Victim;
  Engine::Vector3 Direction;
};

}  // namespace Game::Weapons
