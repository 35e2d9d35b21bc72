#pragma once
// A test target that sums the raw damage it takes and logs the total and the rate per window.
#include "game/characters/damage/HitEntity.h"

namespace Game::Character {

class DPSMeter : public HitEntity {
 public:
  // Seconds per measuring window.
  float time = 10;
  float curDmg = 0;
  float timer = 0;
  bool TimerStarted = false;

  void FixedUpdate() override;
  // No health, defence, death or effect: only the sum.
  void OnHit(DamageType damageType, HitEntity* owner, float damage, Engine::Vector3 hitPos, Engine::Vector3 hitVector,
             float defenceReduction) override;
};

}  // namespace Game::Character
