#pragma once
// The base of every hand weapon: its numbers, the holder's two events and the cooldown. Melee and
// ranged weapons derive from it; the holder (a weapon controller) binds the events.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/damage/DamageType.h"
#include "game/characters/movement/AnimState.h"
#include "game/ui/shop/WeaponNameList.h"

namespace Engine {
class AudioSource;
class AudioClip;
class GameObject;
class Sprite;
}  // namespace Engine

namespace Game::Character {
class HitEntity;
}

namespace Game::Weapons {

enum class WeaponArchetype { Ranged = 0, Grenade = 1, Melee = 2 };
enum class WeaponTypes { None = -1, Melee = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };
enum class WeaponSlotTypes { None = -1, Melee = 0, Additional = 1, Main = 2, Heavy = 3, Universal = 4 };
enum class AttackMethod { None = -1, Attack = 0, AttackByDirection = 1, AttackEntity = 2 };
// Stand-in until ammunition lands: the kinds the pickups already name.
enum class AmmoTypes { None = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };
enum class RangedWeaponType {
  None = -1,
  Pistol = 0,
  Revolver = 1,
  Shotgun = 2,
  SemiRiffle = 3,
  AssaultRifle = 4,
  Launcher = 5,
  Lasergun = 6,
  RocketLauncher = 7,
  Minigun = 8,
  FireEyes = 9
};

class Weapon : public Engine::Component {
 public:
  using AttackEvent = std::function<void(Weapon* weapon)>;
  using DamageEvent = std::function<void(Weapon* weapon, Character::HitEntity* owner, Character::HitEntity* victim,
                                         Engine::Vector3 hitPos, Engine::Vector3 hitVector, float defenceReduction)>;

  bool DebugLog = false;
  WeaponArchetype Archetype = WeaponArchetype::Melee;
  WeaponTypes Type = WeaponTypes::None;
  AmmoTypes AmmoType = AmmoTypes::None;
  Shop::WeaponNameList WeaponNameInList{};
  std::string Name;
  float AttackDistance = 0;
  float Damage = 0;
  Character::DamageType WeaponDamageType = Character::DamageType::Bullet;
  float DefenceIgnorence = 0;
  float AttackDelay = 0;
  std::shared_ptr<Engine::AudioClip> SoundAttack, SoundHit;
  std::shared_ptr<Engine::Sprite> image;
  bool Unique = false;
  std::vector<Engine::Ref<Engine::GameObject>> WeaponObjects;
  Engine::Vector2 AimOffset;
  // Far in the past, so that a new weapon is ready at once whatever the game time.
  float lastAttackTime = -std::numeric_limits<float>::infinity();
  AttackEvent PerformAttackEvent;
  DamageEvent InflictDamageEvent;

  Character::HitEntity* WeaponOwner() const { return weaponOwner_.Get(); }
  void SetWeaponOwner(Character::HitEntity* owner);

  // Fills in unset numbers: the reach of a gun is what the game camera sees.
  void Start() override;
  // The owner is the nearest damageable parent, or whom a forwarding body part stands for.
  virtual void Init();
  virtual void DeInit() {}
  virtual void Attack(Character::HitEntity* owner) = 0;
  virtual void Attack(Character::HitEntity* owner, Engine::Vector3 direction) = 0;
  virtual void Attack(Character::HitEntity* owner, Character::HitEntity* victim) = 0;

  bool IsOnCooldown() const;
  void PlaySound(Engine::AudioSource* source, const std::shared_ptr<Engine::AudioClip>& clip);
  void PlayAttackSound(Engine::AudioSource* source) { PlaySound(source, SoundAttack); }
  void PlayHitSound(Engine::Vector3 hitPosition);

 protected:
  // The attack's common end: the cooldown starts and the holder hears of it.
  void PerformAttack();
  void InflictDamage(Character::HitEntity* victim, Engine::Vector3 hitPos, Engine::Vector3 hitVector,
                     float defenceReduction);

 private:
  Engine::Ref<Character::HitEntity> weaponOwner_;
};

// Stand-in until melee weapons land: fists and blades with what the holder and the characters
// read of them. A hit lands on the victim it is told of.
class MeleeWeapon : public Weapon {
 public:
  enum class MeleeWeaponType { Hand = 0, Knife = 1, Bat = 2, Axe = 3 };

  MeleeWeaponType MeleeType = MeleeWeaponType::Hand;
  // Stand-in: the attack the weapon chooses next.
  Character::CharacterController::MeleeAttackState nextAttack = Character::CharacterController::MeleeAttackState::None;
  int meleeAttacks = 0;
  int statsUpdates = 0;

  MeleeWeapon() { Archetype = WeaponArchetype::Melee; }
  void Start() override;
  Character::CharacterController::MeleeAttackState GetMeleeAttackState() const {
    return IsOnCooldown() ? Character::CharacterController::MeleeAttackState::Idle : nextAttack;
  }
  void SetDamage(float damage) { Damage = damage; }
  void MeleeAttack(int attackState);
  void UpdateStats() { ++statsUpdates; }
  void Attack(Character::HitEntity* owner) override;
  void Attack(Character::HitEntity* owner, Engine::Vector3 direction) override;
  void Attack(Character::HitEntity* owner, Character::HitEntity* victim) override;
};

}  // namespace Game::Weapons
