#pragma once
// Stand-in until weapons land: what the characters read of a held weapon. The weapon kinds'
// behaviour (cooldowns, ammunition, attack choice) comes with them; these answer with plain fields.
#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"
#include "game/characters/movement/AnimState.h"

namespace Game::Weapons {

enum class WeaponTypes { None = -1, Melee = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };
enum class WeaponArchetype { Melee = 0, Ranged = 1 };
enum class AmmoTypes { None = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };
enum class RangedWeaponType { None = -1, Pistol = 0, Rifle = 1, Heavy = 2, Shotgun = 3, SMG = 4 };

class Weapon : public Engine::Component {
 public:
  WeaponTypes Type = WeaponTypes::None;
  WeaponArchetype Archetype = WeaponArchetype::Melee;
  AmmoTypes AmmoType = AmmoTypes::None;
  float Damage = 0;
  Engine::Vector2 AimOffset;
  // Stand-in: set by whoever needs a weapon that is cooling down.
  bool onCooldown = false;

  bool IsOnCooldown() const { return onCooldown; }
};

class MeleeWeapon : public Weapon {
 public:
  enum class MeleeWeaponType { Hand = 0, Knife = 1, Bat = 2, Axe = 3 };

  MeleeWeaponType MeleeType = MeleeWeaponType::Hand;
  // Stand-in: the attack the weapon chooses next.
  Character::CharacterController::MeleeAttackState nextAttack = Character::CharacterController::MeleeAttackState::None;

  Character::CharacterController::MeleeAttackState GetMeleeAttackState() const {
    return IsOnCooldown() ? Character::CharacterController::MeleeAttackState::Idle : nextAttack;
  }
  void SetDamage(float damage) { Damage = damage; }
};

class RangedWeapon : public Weapon {
 public:
  Weapons::RangedWeaponType RangedWeaponType = Weapons::RangedWeaponType::Pistol;
  float FireKickPower = 0;
  bool IsRecharging = false;
  int ammoCount = 0;
  // Stand-in: the state the weapon reports for the current moment.
  Character::CharacterController::RangedAttackState rangedAttackState =
      Character::CharacterController::RangedAttackState::Idle;

  RangedWeapon() { Archetype = WeaponArchetype::Ranged; }
  int AmmoCount() const { return ammoCount; }
  Character::CharacterController::RangedAttackState GetRangedAttackState() const { return rangedAttackState; }
};

}  // namespace Game::Weapons
