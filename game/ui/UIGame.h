#pragma once
// Stand-in for the game scene's UI hub: its instance and the notification raised when the pause
// panel opens, until the in-game UI lands.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Game::UI {

class UIGame : public Engine::Component {
 public:
  // The registered hub, else the first in the scene, else null.
  static UIGame* Instance();

  Engine::Event<> OnPausePanelOpen;
  // Raised when the player leaves the game for the menu.
  Engine::Event<> OnExitInMenu;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::UI
