#pragma once
// The player's equipment record: the item in each weapon slot and body slot and the abilities in
// their slots. Stored whole as one profile value.
#include <map>
#include <string>
#include <vector>

#include "game/foundation/serialization/Serializable.h"

namespace Game::Shop {

class Loadout {
 public:
  static constexpr const char* WeaponsKeyPrefix = "WeaponSlot";
  static constexpr int fromBase = 10;

  // Slot key to item ID; 0 is an empty slot.
  std::map<std::string, int> Weapons;
  std::map<std::string, int> Skin;
  std::vector<int> ActiveSuperpowers;
  std::vector<int> PasiveSuperpowers;

  // Every body key at 0, no weapon keys, 3 active and 5 passive empty ability slots.
  Loadout();

  // The body slots' IDs, then the weapon slots'.
  std::vector<int> AllValues() const;

  static std::string KeyFromWeaponSlot(int slotIndex);
  // The index after the prefix; -1 for a key not made by KeyFromWeaponSlot.
  static int WeaponSlotFromKey(const std::string& key);
  // The body keys in their order.
  static const std::vector<std::string>& SkinKeys();

  SOLVANE_RECORD(Loadout, "Game.Shop.Loadout", Weapons, Skin, ActiveSuperpowers, PasiveSuperpowers);
};

}  // namespace Game::Shop
