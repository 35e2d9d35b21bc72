#pragma once
// The player's weapons in the game scene: its slots with placeholders in the right hand, the HUD's
// ammo counter and weapon icon, the catalogue items of the demo's weapons, the shop's equip of the
// stored loadout (a stand-in), the digit keys that choose a slot, and the log of weapon changes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Items {
class GameItemWeapon;
}
namespace Game::Weapons {
class Weapon;
class WeaponController;
}  // namespace Game::Weapons

namespace Content {

// Stand-in until the shop's equipment manager lands: on the first frame it loads the bought items
// and the stored loadout and equips each stored weapon; on a first start, the fists in slot 0 and
// the pistol in slot 2 and the shotgun in slot 3.
class ShopEquipStandIn : public Engine::Component {
 public:
  Engine::Ref<Game::Weapons::WeaponController> weaponController;
  std::vector<Engine::Ref<Game::Items::GameItemWeapon>> items;
  Engine::Ref<Game::Items::GameItemWeapon> firstFists, firstPistol, firstShotgun;

  void Start() override;
};

// Digit key 1 chooses slot 0, 2 slot 1, and so on, for a slot that holds a weapon (the weapon
// wheel's slot buttons will do this).
class WeaponSlotKeys : public Engine::Component {
 public:
  Engine::Ref<Game::Weapons::WeaponController> weaponController;
  void Update() override;
};

// Logs the player's weapon when it changes.
class WeaponMonitor : public Engine::Component {
 public:
  Engine::Ref<Game::Weapons::WeaponController> weaponController;
  void LateUpdate() override;

 private:
  Engine::Ref<Game::Weapons::Weapon> last_;
  bool logged_ = false;
};

void BuildHeroWeapons(Engine::GameObject* hero);

}  // namespace Content
