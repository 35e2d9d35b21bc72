/*
 * Builds the default equipment record and converts between weapon slot numbers and their map keys.
 * Body slots exist from construction, whereas weapon slots appear in the map when something adds
 * them.
 */
#include "game/ui/shop/Loadout.h"

#include <charconv>
#include <cstring>

namespace Game::Shop {

Loadout::Loadout() : ActiveSuperpowers(3, 0), PasiveSuperpowers(5, 0) {
  for (const std::string& key : SkinKeys()) Skin[key] = 0;
}

const std::vector<std::string>& Loadout::SkinKeys() {
  static const std::vector<std::string> keys = {"HeadID",         "FaceID",
                                                "BodyID",         "ArmsID",
                                                "ForearmsID",     "HandsID",
                                                "UpperLegsID",    "LowerLegsID",
                                                "FootsID",        "HatID",
                                                "GlassID",        "MaskID",
                                                "LeftBraceletID", "RightBraceletID",
                                                "LeftHuckleID",   "RightHuckleID",
                                                "LeftPalmID",     "RightPalmID",
                                                "LeftToeID",      "RightToeID",
                                                "ExternalBodyID", "ExternalForearmsID",
                                                "ExternalFootsID"};
  return keys;
}

// Both maps iterate in string order, not SkinKeys order: ArmsID comes before HeadID, and
// WeaponSlot10 before WeaponSlot2. Do not match positions here to slot numbers.
std::vector<int> Loadout::AllValues() const {
  std::vector<int> values;
  for (const auto& [key, id] : Skin) values.push_back(id);
  for (const auto& [key, id] : Weapons) values.push_back(id);
  return values;
}

std::string Loadout::KeyFromWeaponSlot(int slotIndex) { return WeaponsKeyPrefix + std::to_string(slotIndex); }

int Loadout::WeaponSlotFromKey(const std::string& key) {
  const std::size_t prefix = std::strlen(WeaponsKeyPrefix);
  // The bare prefix is rejected too, since no digits would follow it.
  if (key.size() <= prefix || key.compare(0, prefix, WeaponsKeyPrefix) != 0) return -1;
  int index = -1;
  const char* end = key.data() + key.size();
  const auto [ptr, ec] = std::from_chars(key.data() + prefix, end, index, fromBase);
  // The whole remainder must be a number: "WeaponSlot12" gives 12, but "WeaponSlot1x" stops at the
  // x, short of the end, and gives -1. A number too large for int sets ec and also gives -1.
  return ec == std::errc() && ptr == end ? index : -1;
}

}  // namespace Game::Shop
