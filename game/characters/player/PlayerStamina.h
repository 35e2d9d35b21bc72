#pragma once
// The player's stamina rules for one fixed step: the sprint is paid for or refused, swimming drains,
// and stamina regenerates only after a pause in its use.
#include "game/characters/player/PlayerMoveStates.h"

namespace Game::Character::Stats {
class CharacterStat;
}

namespace Game::Character {

class PlayerStamina {
 public:
  static constexpr float StaminaRefillDelayTimeout = 1.5f;
  // Below this share of the maximum the player breathes heavily.
  static constexpr float LowStaminaShare = 0.15f;

  float StaminaPerSprint = 0.4f;
  float StaminaPerFlySprint = 0.4f;
  float StaminaPerSwim = 0.4f;
  float StaminaPerJump = 5;
  float StaminaRefillDelay = 1.5f;

  // What the step reads besides the inputs.
  struct Step {
    bool flying = false;  // the base move state is Fly
    bool swimming = false;
    float forwardAmount = 0;  // the movement controller's
    float dt = 0;             // the fixed step
  };
  // What the caller does after the stamina step.
  struct Outcome {
    bool offerHelp = false;  // too little stamina left for a jump
    bool low = false;        // below LowStaminaShare of the maximum
  };

  // Runs the step on `stamina`, clearing the sprint it refuses and forcing the forward move of a
  // sprint. A refused sprint tells the stamina display the cost.
  Outcome ProceedStamina(Stats::CharacterStat& stamina, PlayerInputs& inputs, const Step& step);
  // A jump's price: stamina and a fresh refill delay.
  void ChangeStaminaForJump(Stats::CharacterStat& stamina);
};

}  // namespace Game::Character
