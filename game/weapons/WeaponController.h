#pragma once
// A character's weapon holder: the weapon slots and the current weapon, equipping for the shop and
// the loadout, the attack request that the attack animation fires, and the weapons' hits turned
// into damage. Characters without slots switch through a plain list of weapons.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponSet.h"

namespace Engine {
class AudioSource;
class Image;
class Text;
class Sprite;
class Transform;
}  // namespace Engine

namespace Game::Character {
class HitEntity;
class Player;
}  // namespace Game::Character

namespace Game::Items {
class GameItemWeapon;
}

namespace Game::Shop {
class PlayerStoreProfile;
}

namespace Game::Weapons {

class RangedWeapon;
enum class ShotSFXType;

class WeaponController : public Engine::Component {
 public:
  // The last controller that woke.
  static WeaponController* instance();

  Engine::Ref<Engine::GameObject> weaponHolder, phone;
  bool DebugLog = false;
  Engine::Ref<Engine::AudioSource> AudioSource;
  Engine::Ref<Character::HitEntity> Owner;
  Engine::Ref<Engine::Text> AmmoText;
  Engine::Ref<Engine::Image> WeaponImage;
  std::vector<Engine::Ref<Weapon>> Weapons;
  Engine::Ref<Weapon> StartWeapon;
  Weapons::WeaponSet WeaponSet;
  Engine::Ref<Weapon> currentWeapon;
  int currentSlotIndex = 0;
  int currentWeaponIndex = 0;
  AttackTargetParameters attackTargetParameters;
  Engine::Ref<Shop::PlayerStoreProfile> playerProfile;
  Engine::Ref<Character::Player> player;
  float meleeWeaponDamageMultipler = 1;
  Engine::Ref<Engine::Image> shootBtn;
  std::shared_ptr<Engine::Sprite> fistSprite, select, unSelect;

  Weapon* CurrentWeapon() const { return currentWeapon.Get(); }

  void Awake() override;
  void OnDestroy() override;

  // Called by the player's set-up.
  void Initialization();
  void Deinitialization();

  // Record a request for the attack animation; without a current weapon nothing is recorded.
  void Attack();
  void Attack(Character::HitEntity* victim);
  void Attack(Engine::Vector3 direction);
  // Fires the recorded request in a delayed call, outside the animation callback.
  void AttackWithWeapon();
  void MeleeWeaponAttack(int attackState);

  void ChooseSlot(int slotIndex);
  void ActivateFists();
  void LostCurrentWeapon();
  bool ActivateWeaponByType(WeaponArchetype archetype);
  void SwitchWeapon(bool right);
  void InitWeapon(int index);
  void GetWeapon(std::string_view name);
  void GetWeapon(int index) { InitWeapon(index); }

  // The previous item ID in the slot (0 when none), or -1 when refused.
  int EquipWeapon(Items::GameItemWeapon* weaponItem, int slotIndex, bool temporary);
  void UnEquipWeapon(int slotIndex);
  void UpdateWeaponSlotPlaceholder(int slotIndex);
  static WeaponSlotTypes GetTargetSlot(const Weapon* weapon);
  bool WeaponSlotIsEmpty(int slotIndex) const;
  void LockWeponSet() { WeaponSet.Locked = true; }
  void UnlockWeponSet() { WeaponSet.Locked = false; }

  void UpdateAmmoText();
  void UpdateAmmoText(RangedWeapon* weapon);
  void UpdatePlayerStats();
  void CheckReloadOnWakeUp();
  bool CheckIsThisWeaponControllerWeapon(const Weapon* weapon) const { return weapon && weapon == CurrentWeapon(); }
  void HideWeapon();
  void ShowWeapon();
  void AddWeaponInList(Weapon* weapon);
  void RemoveWeaponFromList(Weapon* weapon);

  void Aim() {}
  void Hold() {}
  void ChangeMeleeSpriteForWater() {}

  // The player's model leaves for the menu: the default controller puts its weapon away.
  void OnExitToMenu();

 private:
  void InitWeapon();
  void DeInitWeapon(Weapon* weapon);
  void InvokedAttack();
  void PerformAttackEvent(Weapon* weapon);
  void InflictDamageEvent(Weapon* weapon, Character::HitEntity* owner, Character::HitEntity* victim,
                          Engine::Vector3 hitPos, Engine::Vector3 hitVector, float defenceReduction);
  void MakeShotFlash(Engine::Transform* muzzle, ShotSFXType shotSfx);
  void MakeShotFireKick(float power);
  bool IsDefaultController() const;
  bool OwnerIsPlayer() const;

  bool weaponInited_ = false;       // the current weapon's Init ran and its DeInit has not yet
  bool defaultController_ = false;  // as the player hub said at set-up
};

}  // namespace Game::Weapons
