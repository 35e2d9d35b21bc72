/*
 * Switches the character's controls with the panel; AimJoystick is turned off on opening as well
 * as closing.
 */
#include "game/ui/controls/CharacterPanels.h"

namespace Game::UI {

void CharacterControlPanel::OnOpen() {
  Switch(AimJoystick, false);
  Switch(RotatePad, true);
  Switch(MoveJoystick, true);
}

void CharacterControlPanel::OnClose() {
  Switch(AimJoystick, false);
  Switch(RotatePad, false);
  Switch(MoveJoystick, false);
}

}  // namespace Game::UI
