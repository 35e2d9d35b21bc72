/*
 * Each update turns a press of the named control into a click on the button component.
 */
#include "game/camera/controls/InputButton.h"

#include "game/camera/controls/Controls.h"

namespace Game::UI {

void InputButton::Update() {
  if (!button) button = GetComponent<Engine::Button>();
  if (Controls::GetButtonDown(InputButtonName) && button) button->onClick.Invoke();
}

}  // namespace Game::UI
