/*
 * Declares the shared state and the overridable steps of an entity that can be hurt. OnHit writes
 * the records of the last hit, Health and Dead; derived classes and event listeners read them
 * afterwards. Subclasses extend a step by overriding it and calling the base version, as Human
 * does for OnHit and OnDie. Set-up must come before listeners are added to DiedEvent, because
 * Initialization clears it.
 */
#pragma once
// The base of everything in the city that can be hurt and killed. All harm arrives through OnHit.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/damage/DamageType.h"
#include "game/characters/damage/Defence.h"
#include "game/characters/factions/Faction.h"
#include "game/characters/stats/CharacterStat.h"
#include "game/ui/shop/WeaponNameList.h"

namespace Engine {
class Collider;
}

namespace Game::Character {

class HitEntity : public Engine::Component {
 public:
  using HealthChagedEvent = Engine::Event<HitEntity*>;
  using AliveStateChagedEvent = Engine::Event<>;
  using ApplyDamage = Engine::Event<float, HitEntity*>::Handler;

  HitEntity();
  ~HitEntity() override;

  // The type is written in full because the member has the same name and hides it within the
  // class.
  Game::Character::Faction Faction = Faction::NoneFaction;
  Engine::Ref<Engine::Collider> MainCollider;
  HitEffectType HitEffect = HitEffectType::Blood;
  bool Immortal = false;
  bool animal = false;
  Engine::Vector3 LastHitVector;
  // The damage left after defence, not the raw amount. Human later caps it when it works out the
  // push on a ragdoll.
  float LastDamage = 0;
  Engine::Ref<HitEntity> LastHitOwner;
  DamageType LastDamageType = DamageType::Instant;
  bool IsInWater = false;
  Stats::CharacterStat Health;
  bool Dead = false;
  Shop::WeaponNameList KilledByAbillity = Shop::WeaponNameList::None;
  Game::Character::Defence Defence;
  float ExperienceForAKill = 100;
  // Held in the entity's own axes: x to the right, y up, z forward. NPCShootVectorOffset turns it
  // with the transform.
  Engine::Vector3 NpcShootVectorOffset;

  // Listeners are assigned and extended directly by other code.
  HealthChagedEvent OnHitEvent;
  AliveStateChagedEvent DiedEvent;
  AliveStateChagedEvent ResurrectedEvent;

  // Keep the returned id; it is what RemoveDamageEvent needs to take the handler off again.
  Engine::ListenerId AddDamageEvent(ApplyDamage handler) { return damageEvent.Add(std::move(handler)); }
  bool RemoveDamageEvent(Engine::ListenerId id) { return damageEvent.Remove(id); }

  bool IsDead() const { return Dead; }
  // Compares the raw amount with the current health; Defence and Immortal are not taken into
  // account.
  bool DeadByDamage(float damage) const { return damage >= Health.Current; }
  // The aim offset in world axes.
  Engine::Vector3 NPCShootVectorOffset() const;
  void SetNPCShootVectorOffset(Engine::Vector3 offset) { NpcShootVectorOffset = offset; }

  // The overridable steps, in slot order.
  void Awake() override;
  void Start() override;
  // Pass false to set the entity up again without calling Health.Setup.
  virtual void Initialization(bool setUpHealth);
  virtual void Drowning(float waterHeight, float drowningDamageCounter);
  void Update() override;
  void FixedUpdate() override;
  virtual void Resurrect();
  virtual void Die();
  virtual void Die(HitEntity* lastHitOwner);
  virtual void OnHit(DamageType damageType, HitEntity* owner, float damage, Engine::Vector3 hitPos,
                     Engine::Vector3 hitVector, float defenceReduction);
  virtual void OnHitCustom(float damage);
  virtual void SpecifficEffect(Engine::Vector3 hitPos);
  // Heals the hurt living; answers false in every case.
  virtual bool OnHealthPickUp(float hp);
  virtual void OnDieEventCaller();
  virtual void OnDie();

  void OnDestroy() override;

 private:
  // Private, so handlers come and go only through the two methods above, unlike the public events.
  Engine::Event<float, HitEntity*> damageEvent;
};

}  // namespace Game::Character
