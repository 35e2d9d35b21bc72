/*
 * Gives each preset fresh smoothing filters and turns per-frame clearing on when it wakes.
 */
#include "game/camera/input/GameInput.h"

namespace Game::Character::Input {

void GameInput::Awake() {
  mouseFilter = InputFilter(10, 0.5f);
  padFilter = InputFilter(10, 0.6f);
  ResetInputArray = true;
}

}  // namespace Game::Character::Input
