/*
 * Applies one fixed step of stamina in a set order: refill, swim drain, sprint refusal, sprint
 * drain, then the warnings, which thus see what is left. Sprinting and jumping restart the delay
 * that holds back the refill.
 */
#include "game/characters/player/PlayerStamina.h"

#include "game/characters/stats/CharacterStat.h"
#include "game/characters/stats/CharacterStatDisplay.h"

namespace Game::Character {

PlayerStamina::Outcome PlayerStamina::ProceedStamina(Stats::CharacterStat& stamina, PlayerInputs& inputs,
                                                     const Step& step) {
  const float cost = step.flying ? StaminaPerFlySprint : StaminaPerSprint;
  StaminaRefillDelay -= step.dt;
  // Tested before the refusal below, so a sprint request blocks the refill even in a step that
  // refuses it.
  if (StaminaRefillDelay <= 0 && !inputs.sprint && !inputs.jump && step.forwardAmount < 0.5f && !step.swimming)
    stamina.DoFixedUpdate();
  if (step.swimming) stamina.SetAmount(-StaminaPerSwim * step.dt);
  // The cost is per second, yet a whole second's worth must be left: at 0.4, a 0.02 step drains
  // 0.008 but needs 0.4.
  if (inputs.sprint && cost > stamina.Current) {
    inputs.sprint = false;
    if (Stats::CharacterStatDisplay* display = stamina.StatDisplay.Get()) display->OnChanged(cost);
  }
  if (inputs.sprint && step.forwardAmount > 0) {
    stamina.SetAmount(-cost * step.dt);
    StaminaRefillDelay = StaminaRefillDelayTimeout;
  }
  if (inputs.sprint) inputs.moveInput.y = 1;
  Outcome outcome;
  outcome.offerHelp = stamina.Current < StaminaPerJump;
  outcome.low = stamina.Current < LowStaminaShare * stamina.Max;
  return outcome;
}

void PlayerStamina::ChangeStaminaForJump(Stats::CharacterStat& stamina) {
  stamina.SetAmount(-StaminaPerJump);
  StaminaRefillDelay = StaminaRefillDelayTimeout;
}

}  // namespace Game::Character
