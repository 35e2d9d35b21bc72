/*
 * Runs the life cycle of a hurtable entity: set-up, hits, death and revival. Initialization and
 * Resurrect put it among the living in EntityManager, OnHit reduces the damage by Defence and
 * takes it from Health, and OnDie moves it to the killed and tells the listeners. The Dead flag
 * gates these steps, so a dead entity ignores hits until it is set up or revived.
 */
#include "game/characters/damage/HitEntity.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "game/characters/entities/EntityManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/weapons/effects/HitEffects.h"

namespace Game::Character {

HitEntity::HitEntity() {
  Health.Name = "Health";
  Health.Max = 100;
  Health.RegenPerSecond = 0;
}

HitEntity::~HitEntity() = default;

Engine::Vector3 HitEntity::NPCShootVectorOffset() const {
  const Engine::Transform* t = transform();
  return t->Right() * NpcShootVectorOffset.x + t->Up() * NpcShootVectorOffset.y + t->Forward() * NpcShootVectorOffset.z;
}

void HitEntity::Awake() { Defence.Init(10); }
void HitEntity::Start() {}

void HitEntity::Initialization(bool setUpHealth) {
  // Death listeners subscribe again after every set-up.
  DiedEvent.Clear();
  Dead = false;
  if (setUpHealth) Health.Setup();
  EntityManager::Instance().Register(this);
  LastDamageType = DamageType::Instant;
}

void HitEntity::Drowning(float, float) {}
void HitEntity::Update() {}
void HitEntity::FixedUpdate() {}

void HitEntity::Resurrect() {
  if (!Dead) return;
  Health.Setup();
  Dead = false;
  EntityManager::Instance().Register(this);
  ResurrectedEvent.Invoke();
}

void HitEntity::Die() { Die(nullptr); }

// Death goes through the normal hit path, so overrides and listeners see it. Twice the health
// still kills through an Instant defence of 0.5: 80 health gives 160 damage, halved to 80. An
// Immortal entity survives.
void HitEntity::Die(HitEntity* lastHitOwner) {
  OnHit(DamageType::Instant, lastHitOwner, Health.Current * 2, Engine::Vector3::Zero(), Engine::Vector3::Zero(), 0);
}

// With a defence of 0.6 and a reduction of 0.2, the absorbed share is 0.4 and 50 damage becomes
// 30. The owner is stored before OnDie because the kill event reads it. Handlers of damageEvent
// run last and may find the entity already dead. An Immortal entity records the hit and shows the
// effect but loses no health.
void HitEntity::OnHit(DamageType damageType, HitEntity* owner, float damage, Engine::Vector3 hitPos,
                      Engine::Vector3 hitVector, float defenceReduction) {
  if (Dead) return;
  const float d = Defence.GetValue(damageType);
  LastHitOwner = owner;
  LastHitVector = hitVector;
  // A summed defence may pass 1; the absorbed share stops at the whole hit so that no hit heals.
  const float f = d > defenceReduction ? std::min(d - defenceReduction, 1.0f) : 0.0f;
  const float effective = damage - f * damage;
  LastDamage = effective;
  LastDamageType = damageType;
  if (!Immortal) {
    Health.Change(-effective);
    OnHitEvent.Invoke(owner);
    if (Health.Current <= 0) OnDie();
    damageEvent.Invoke(effective, owner);
  }
  SpecifficEffect(hitPos);
}

// Skips Defence, the hit records, the hit events and the effect; only health and death are
// handled.
void HitEntity::OnHitCustom(float damage) {
  if (Dead || Immortal) return;
  Health.Change(-damage);
  if (Health.Current <= 0) OnDie();
}

void HitEntity::SpecifficEffect(Engine::Vector3 hitPos) {
  switch (HitEffect) {
    case HitEffectType::Blood:
      if (Extras::BloodHitEffect* blood = Extras::BloodHitEffect::Instance()) blood->Emit(hitPos);
      break;
    case HitEffectType::Sparks:
      if (Extras::SparksHitEffect* sparks = Extras::SparksHitEffect::Instance()) sparks->Emit(hitPos);
      break;
  }
}

bool HitEntity::OnHealthPickUp(float hp) {
  if (!Dead && Health.Current < Health.Max) Health.Change(hp);
  return false;
}

void HitEntity::OnDieEventCaller() { OnDie(); }

void HitEntity::OnDie() {
  if (Dead) return;
  // Set before any listener runs, so a handler that hits this entity again returns at once instead
  // of starting a second death.
  Dead = true;
  EntityManager::Instance().OnDeath(this);
  DiedEvent.Invoke();
  GlobalComponent::GameEventManager::Instance().Event.NpcKilledEvent(transform()->Position(), Faction, this,
                                                                     LastHitOwner.Get());
}

void HitEntity::OnDestroy() { EntityManager::Instance().Forget(this); }

}  // namespace Game::Character
