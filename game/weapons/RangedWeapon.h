#pragma once
// The weapon of instantaneous shots: each shot is a cast through the aiming service, and a hit on an
// enemy raises the damage event. It keeps a cartridge and a reserve (its own, or the player's shared
// stock of its ammunition type), reloads in a routine, spreads its shots in a cone, fires several
// pellets as a shotgun, and raises an alarm around the player who shoots. The player's guns, other
// humans' guns and vehicle guns all fire through it.
#include <memory>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/characters/movement/AnimState.h"
#include "game/weapons/Weapon.h"

namespace Engine {
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
}  // namespace Engine

namespace Game::Character {
class Player;
}
namespace Game::Character::CharacterController {
class CastResult;
}

namespace Game::Weapons {

class JointAmmoContainer;

enum class ShotSFXType { None = -1, Gun = 0, Laser = 1, AlternativeLaser = 2 };

class RangedWeapon : public Weapon {
 public:
  using RangedAttackState = Character::CharacterController::RangedAttackState;

  static constexpr float SaveAmmoTime = 5.0f;
  static constexpr float TimeToDisableBigGunModel = 1;
  static constexpr const char* MuzzleName = "Muzzle";

  Weapons::RangedWeaponType RangedWeaponType = Weapons::RangedWeaponType::None;
  bool BigGun = false;
  ShotSFXType ShotSfx = ShotSFXType::None;
  Engine::Ref<Engine::GameObject> Tracer;
  std::shared_ptr<Engine::AudioClip> RechargeSound;
  int ShotgunBulletsCount = 8;
  float RechargeDelay = 1;
  float ScatterAngle = 0;  // degrees
  float FireKickPower = 0;
  bool IsFiniteAmmo = true;
  float ShootAlarmRange = 10;
  Engine::Ref<Engine::Transform> Muzzle;
  bool IgnoreMuzzleDirection = false;
  bool IsRecharging = false;
  JointAmmoContainer* AmmoContainer = nullptr;  // the player's shared stock; none for others
  float RangedFireDistanceNPC = 15;
  int AmmoCartridgeCapacity = 1;
  int actualAmmoCount = 1;          // the capacity when the object woke
  int AmmoOutOfCartridgeCount = 0;  // the own reserve, without a container
  int ammoInCartridgeCount = 0;
  float EnergyCost = 0;  // above 0 on the player's gun: each shot costs stamina instead
  Engine::Vector3 LastHitDirectionVector, LastHitPosition;
  float LastGetStateTime = 0;
  static inline Engine::LayerMask characterLayerMask;
  static inline int charactetLayerNumber = -1;
  float rechargeStartTime = 0;
  Engine::Ref<Character::Player> player;
  float maxScatterRadius = 0;
  AttackEvent AmmoChangedEvent, RechargeStartedEvent, RechargeSuccessfullEvent, AfterAttackEvent;

  RangedWeapon() { Archetype = WeaponArchetype::Ranged; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void Init() override;
  void DeInit() override;
  void Attack(Character::HitEntity* owner) override;
  void Attack(Character::HitEntity* owner, Engine::Vector3 direction) override;
  void Attack(Character::HitEntity* owner, Character::HitEntity* victim) override;

  virtual int AmmoInCartridgeCount() const;
  virtual void SetAmmoInCartridgeCount(int count) { ammoInCartridgeCount = count; }
  // Reserve and cartridge together.
  virtual int AmmoCount() const;
  // "cartridge / reserve", or the cartridge alone when the ammunition never runs out.
  virtual std::string AmmoCountText() const;
  // Asked each fixed step while the character tries to attack; a shot leaves only on Shoot.
  virtual RangedAttackState GetRangedAttackState();
  // A negative amount (or 0) comes out of the cartridge, a positive one goes into the reserve.
  virtual void ChangeAmmo(int amount);

  bool IsCartridgeEmpty() const { return AmmoInCartridgeCount() <= 0; }
  // Spends the bullet and starts the cooldown when the state is Shoot.
  bool PrepareAttack();
  void CheckRecharge();
  void RechargeCall();
  void RechargeStart();
  void RechargeFinish();
  // The cartridge goes back into the reserve.
  void Discharge();
  float GetRechargeStatus() const;
  Engine::Vector3 ScatterVector() { return GetScatterVector(); }
  Engine::Vector3 GetScatterVector();
  void MakeShootTrace(Engine::Vector3 direction, float traceLength);
  void OnShootAlarm(Character::HitEntity* owner, Character::HitEntity* victim);
  void PlayRechargeSound(Engine::AudioSource* source);
  // Vehicle gun controllers call it; it changes nothing.
  void SetScatterCalculateFromMuzzle() {}

  int Reserve() const;
  bool IsPlayerWeapon() const { return player.Get() != nullptr; }

 private:
  int Pellets() const;
  void AddToReserve(int amount);
  void SaveContainer();
  void Raise(const AttackEvent& event) {
    if (event) event(this);
  }
  Engine::Routine RechargeRoutine();
  void ShootAlong(Character::HitEntity* owner, Engine::Vector3 direction);
  // What one cast leaves: damage on an enemy, the trace, the last hit and the alarm.
  void AfterCast(Character::HitEntity* owner, const Character::CharacterController::CastResult& r,
                 Engine::Vector3 direction);
};

}  // namespace Game::Weapons
