/*
 * Looks up weapon slots by position or type with linear scans, so the lowest matching index wins.
 * Index searches report a miss as -1, the others as null. The slot pointers handed out point into
 * Slots, so adding or removing slots can leave them dangling.
 */
#include "game/weapons/WeaponSet.h"

#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/items/GameItem.h"

namespace Game::Weapons {

bool WeaponSlot::Available() const {
  const Items::GameItem* item = BuyToUnlock.Get();
  return !item || Shop::ShopManager::BoughtAlredy(item);
}

Weapon* WeaponSet::WeaponInSlot(int index) const {
  if (index < 0 || index >= static_cast<int>(Slots.size())) return nullptr;
  return Slots[static_cast<std::size_t>(index)].WeaponPrefab.Get();
}

int WeaponSet::FirstSlotOfType(WeaponSlotTypes type) const {
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].WeaponSlotType == type) return static_cast<int>(i);
  return -1;
}

WeaponSlot* WeaponSet::GetFirstSlotOfType(WeaponSlotTypes type) {
  const int i = FirstSlotOfType(type);
  return i < 0 ? nullptr : &Slots[static_cast<std::size_t>(i)];
}

WeaponSlot* WeaponSet::GetEmptySlotOfType(WeaponSlotTypes type) {
  for (WeaponSlot& slot : Slots)
    if (slot.WeaponSlotType == type && !slot.WeaponPrefab) return &slot;
  return nullptr;
}

int WeaponSet::GetEmptySlotOfTypeInt(WeaponSlotTypes type) const {
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    const WeaponSlot& slot = Slots[i];
    // Universal matches here but not in GetEmptySlotOfType, which also skips the unlock check. An
    // open Universal slot at index 1 wins over an exact match at index 2.
    if (slot.WeaponSlotType != type && slot.WeaponSlotType != WeaponSlotTypes::Universal) continue;
    if (slot.Available() && !slot.WeaponPrefab) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace Game::Weapons
