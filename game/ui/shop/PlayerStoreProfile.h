#pragma once
// The player's shop profile. For now it holds the stored loadout's key and reset, and the check
// for weapons bought in an older version of the game.
#include <string_view>

#include "engine/core/Component.h"

namespace Game::Shop {

class PlayerStoreProfile : public Engine::Component {
 public:
  static constexpr const char* loadoutSavingKey = "Loadout";

  // Deletes the stored loadout; the next load makes the default one.
  static void ClearLoadout();
  // The bool that an older version stored under the weapon's name (false, then stored, when
  // there is none).
  static bool GetOldWeapon(std::string_view name);
};

}  // namespace Game::Shop
