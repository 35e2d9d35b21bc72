#pragma once
// The character's panels: on foot and flying. Both show the look pad and the move stick; the aiming
// stick waits for the look area's switch (it takes over while the look area is touched).
#include "game/ui/controls/ControlPanel.h"

namespace Game::UI {

class CharacterControlPanel : public ControlPanel {
 public:
  Engine::Ref<Engine::Component> AimJoystick;  // the floating pad that aims
  Engine::Ref<Engine::Component> RotatePad;    // the look area
  Engine::Ref<Engine::Component> MoveJoystick;

  void OnOpen() override;
  void OnClose() override;
};

class CharacterFlyControlPanel : public CharacterControlPanel {};

}  // namespace Game::UI
