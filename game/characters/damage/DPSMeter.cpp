/*
 * Adds up incoming damage and, from the first hit on, logs the total and the average per second at
 * the end of each window, then starts the next window from zero.
 */
#include "game/characters/damage/DPSMeter.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Game::Character {

void DPSMeter::OnHit(DamageType, HitEntity*, float damage, Engine::Vector3, Engine::Vector3, float) {
  curDmg += damage;
  TimerStarted = true;
}

void DPSMeter::FixedUpdate() {
  if (!TimerStarted) return;
  if (timer < time) timer += Engine::Time::FixedDeltaTime();
  if (timer >= time) {
    Engine::Log::Info("{0}: Total damage: {1} DPS: {2}", Name(), curDmg, curDmg / time);
    curDmg = 0;
    timer = 0;
  }
}

}  // namespace Game::Character
