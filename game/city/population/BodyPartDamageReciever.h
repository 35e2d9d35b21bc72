#pragma once
// Stand-in until non-player status lands: a body part that forwards the harm it takes to the
// character it belongs to.
#include "engine/core/Object.h"
#include "game/characters/damage/HitEntity.h"

namespace Game::Character {

class BodyPartDamageReciever : public HitEntity {
 public:
  Engine::Ref<HitEntity> RerouteEntity;

  void OnHit(DamageType damageType, HitEntity* owner, float damage, Engine::Vector3 hitPos, Engine::Vector3 hitVector,
             float defenceReduction) override {
    if (HitEntity* target = RerouteEntity.Get())
      target->OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
  }
};

}  // namespace Game::Character
