#pragma once
// Stand-in until weapons land: a character's weapon holder with what the characters call of it.
// It holds no weapons yet; a current weapon can be handed to it directly.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/weapons/Weapon.h"

namespace Game::Character {
class HitEntity;
}

namespace Game::Weapons {

class WeaponController : public Engine::Component {
 public:
  // What the last Attack asked for, for the attack animation to carry out.
  enum class AttackMethod { None = -1, Attack = 0, AttackTarget = 1, AttackDirection = 2 };

  Engine::Ref<Weapon> currentWeapon;
  std::vector<Engine::Ref<Weapon>> Weapons;
  AttackMethod lastAttack = AttackMethod::None;
  int aimCalls = 0;
  int holdCalls = 0;
  int fistsActivations = 0;

  Weapon* CurrentWeapon() const { return currentWeapon.Get(); }

  void Initialization() {}
  void Attack();
  void Attack(Character::HitEntity* target);
  void Attack(Engine::Vector3 direction);
  void Aim() { ++aimCalls; }
  void Hold() { ++holdCalls; }
  // With fewer than two weapons there is nothing to switch to.
  bool ActivateWeaponByType(WeaponArchetype archetype);
  // Stand-in: with no fists to equip, only counts.
  void ActivateFists() { ++fistsActivations; }
  void ChangeMeleeSpriteForWater() {}
  void CheckReloadOnWakeUp() {}
  void HideWeapon();
  void ShowWeapon();
  bool CheckIsThisWeaponControllerWeapon(const Weapon* weapon) const { return weapon && weapon == CurrentWeapon(); }
};

}  // namespace Game::Weapons
