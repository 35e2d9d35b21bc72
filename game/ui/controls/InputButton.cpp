/*
 * Polls a named virtual button every frame and forwards its press to the UI button's click
 * handlers.
 */
#include "game/ui/controls/InputButton.h"

#include "game/ui/controls/Controls.h"

namespace Game::UI {

void InputButton::Update() {
  if (!button) button = GetComponent<Engine::Button>();
  if (Controls::GetButtonDown(InputButtonName) && button) button->onClick.Invoke();
}

}  // namespace Game::UI
