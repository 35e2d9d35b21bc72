#pragma once
// A humanoid character's HitEntity: swimming and drowning, the knock-down into a ragdoll when the body
// is hit hard or moves too fast, the swap for the ragdoll with the hand-over to the wake-up
// controller, drops on death, footsteps, and the attack state that the movement machine reads.
// Pooled; the player derives from it.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/movement/AnimState.h"
#include "game/foundation/pool/IInitable.h"
#include "game/foundation/timing/SlowUpdateProc.h"
#include "game/weapons/Weapon.h"

class AnimationController;

namespace Engine {
class AudioSource;
class AudioClip;
class ParticleSystem;
class Rigidbody;
class Transform;
class Collision;
class Collider;
struct ContactPoint;
}  // namespace Engine

namespace Game::Weapons {
class WeaponController;
}

namespace Game::Character {

class RagdollDrowning;

class AttackState {
 public:
  CharacterController::MeleeAttackState MeleeAttackState = CharacterController::MeleeAttackState::None;
  CharacterController::RangedAttackState RangedAttackState = CharacterController::RangedAttackState::None;
  Weapons::RangedWeaponType RangedWeaponType = Weapons::RangedWeaponType::None;
  Weapons::MeleeWeapon::MeleeWeaponType MeleeWeaponType = Weapons::MeleeWeapon::MeleeWeaponType::Hand;
  bool Aim = false;
  bool CanAttack = false;
};

class Human : public HitEntity, public GlobalComponent::IInitable {
 public:
  // The layers named "Character" and "BigDynamic"; -1 until the first human wakes.
  static inline int chatacterLayerNumber = -1;
  static inline int bigDynamicLayerNumber = -1;

  Human();
  ~Human() override;

  Engine::Ref<Engine::AudioSource> AudioSource;
  std::vector<std::shared_ptr<Engine::AudioClip>> footsteps;
  bool IsSwiming = false;
  bool IsDrowning = false;
  std::vector<std::shared_ptr<Engine::AudioClip>> SwimSplashes;
  float SwimOffset = -1.6f;
  float SwimLerpMult = 5;
  float DamagePerDrow = 10;
  Engine::Ref<Engine::ParticleSystem> WaterEffect;
  // This character's ragdoll, a scene object that is reused for each knock-down.
  Engine::Ref<Engine::GameObject> Ragdoll;
  // The wake-up controller's template; without one the human is never knocked down by contacts.
  Engine::Ref<Engine::GameObject> RagdollWakeUper;
  float DestroyTime = 0;
  int LayerNumber = 12;
  Engine::Ref<Engine::GameObject> PickupPrefab;
  Engine::Ref<Engine::GameObject> rootModel;
  bool IsTransformer = false;
  float OnCollisionKnockingTreshold = 10;
  Engine::Ref<Engine::GameObject> currentRagdoll;
  Engine::Ref<RagdollDrowning> ragdollDrowning;
  float DestroyRagdollTime = 0;
  Engine::Ref<AnimationController> animController;
  Engine::Ref<Weapons::WeaponController> weaponController;
  bool rdCollInvul = false;
  int rdCollInvulCount = 0;
  float timeToClipEnd = 0;
  int footstepIndex = 0;
  int SplashIndex = 0;
  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
  Engine::Vector3 lastPosition;
  Engine::Vector3 velocityDamage;
  // The human's own velocity at the swap: the ragdoll goes on moving as the body did.
  Engine::Vector3 carriedVelocity;
  float checkSpeedTimer = 0;
  Engine::Ref<Engine::Rigidbody> mainRigidbody;
  Engine::Ref<Engine::Transform> metarig;
  Engine::Ref<Engine::Transform> hips;
  Game::Character::AttackState attackState;
  bool rdExpInvul = false;
  int rdExpInvulCount = 0;
  Engine::Ref<Engine::GameObject> specificRagdoll;
  bool Remote = false;

  Engine::GameObject* CurrentRagdoll() const { return currentRagdoll.Get(); }
  Engine::GameObject* GetCurrentRagdoll() const { return currentRagdoll.Get(); }

  // Knock-down protection counters: each true adds one holder, each false takes one off.
  bool RDCollInvul() const { return rdCollInvul; }
  void SetRDCollInvul(bool value);
  bool RDExpInvul() const { return rdExpInvul; }
  void SetRDExpInvul(bool value);
  bool RDFullInvul() const { return rdCollInvul && rdExpInvul; }
  void SetRDFullInvul(bool value);

  void Attack();
  void Attack(HitEntity* target);
  void Attack(Engine::Vector3 direction);
  void Aim(bool aim);
  Weapons::WeaponArchetype GetWeaponType() const;
  Weapons::RangedWeaponType GetRangedWeaponType() const;
  bool ChangeTypeOfWeapon(Weapons::WeaponArchetype archetype);
  bool CheckWeaponAmmoExist() const;
  void CheckReloadOnWakeUp();
  Game::Character::AttackState& UpdateAttackState(bool attack);
  void ClearCurrentRagdoll();
  // After a knock-down ragdoll stood the human up again; the player takes the camera back.
  virtual void WokeUp() {}
  Engine::Transform* GetHips();
  Engine::Transform* GetMetarig();
  Engine::Transform* GetHipsTransform(Engine::GameObject* model) const;
  Engine::Transform* GetRagdollHips() const;
  void SetRootModel(Engine::GameObject* model) { rootModel = model; }
  void InitializationWithoutHPAndAnimator();
  HitEntity* FindCollisionDriver(const Engine::Collision& collision) const;
  HitEntity* FindCollisionDriver(const Engine::Collider* other) const;
  void CopyTransformRecurse(Engine::Transform* model, Engine::Transform* ragdoll);

  // HitEntity's steps that a human replaces.
  void Initialization(bool setUpHealth) override;
  void Drowning(float waterHeight, float drowningDamageMult) override;
  void FixedUpdate() override;
  void OnHit(DamageType damageType, HitEntity* owner, float damage, Engine::Vector3 hitPos, Engine::Vector3 hitVector,
             float defenceReduction) override;
  void OnDie() override;

  // The steps a human adds, in slot order.
  void Init() override;
  void DeInit() override;
  virtual Engine::Rigidbody* MainRigidbody();
  // Hides HitEntity's wake step, so a human reserves no defence entries.
  void Awake() override;
  virtual void Footsteps();
  virtual void Swim();
  virtual void OnDieSpecific();
  virtual void ReplaceOnRagdoll(bool canWakeUp, bool isDrowning);
  virtual void ReplaceOnRagdoll(bool canWakeUp, Engine::Vector3 forceVector, bool isDrowning);
  virtual void ReplaceOnRagdoll(bool canWakeUp, Engine::GameObject*& initRagdoll, bool isDrowning);
  virtual void DropPickup();
  void OnCollisionEnter(const Engine::Collision& collision) override;
  virtual void OnCollisionSpecific(const Engine::Collision& collision);
  virtual void VelocityCheck();
  void OnEnable() override;

  // The contact step's test and hit, for a contact with the other collider; true when the contact
  // goes on to OnCollisionSpecific.
  bool ContactStep(Engine::Collider* other, Engine::Vector3 relativeVelocity, const Engine::ContactPoint& contact);
  // OnCollisionSpecific's knock-down: unless dead or protected, lie down as a ragdoll that wakes.
  void KnockDownByContact();

  // The contact step's knock-down impact for a relative velocity and contact normal: the raw
  // impact, tripled for a non-player hit by something on BigDynamic, doubled when facing the hit.
  float CollisionImpact(Engine::Vector3 relativeVelocity, Engine::Vector3 normal, int otherLayer) const;

 protected:
  // Whether this human is the player; the player overrides.
  virtual bool IsPlayerHuman() const { return false; }
  // Stand-in until player access lands: the ragdoll a knock-down uses is the human's own.
  virtual Engine::GameObject* PlayerRagdoll() { return Ragdoll.Get(); }

 private:
  void SlowUpdate() { VelocityCheck(); }
};

}  // namespace Game::Character
