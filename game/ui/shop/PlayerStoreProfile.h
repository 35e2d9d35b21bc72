#pragma once
// The player's shop profile: the one current loadout of the game, loaded when the shop starts and
// saved whenever the equipment changes; and the check for weapons bought in an older version.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/shop/Loadout.h"

namespace Game::Weapons {
class WeaponController;
}

namespace Game::Shop {

class PlayerStoreProfile : public Engine::Component {
 public:
  static constexpr const char* loadoutSavingKey = "Loadout";

  // Class-wide: it outlives the scene.
  static inline Loadout CurrentLoadout;

  Engine::Ref<Weapons::WeaponController> weaponController;

  // Throws NotInitializedError "PlayerStoreProfile is not initialized" before one has woken.
  static PlayerStoreProfile& Instance();

  // The stored loadout, or, with the warning "Cant find saved loadout. Creating new one.", a new
  // one that is not saved until the next change.
  static void LoadLoadout();
  static void SaveLoadout();
  // Deletes the stored loadout; the next load makes the default one.
  static void ClearLoadout();
  // The bool that an older version stored under the weapon's name (false, then stored, when
  // there is none).
  static bool GetOldWeapon(std::string_view name);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Shop
