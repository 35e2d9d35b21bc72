#pragma once
// Switches full-screen panels, one current at a time. This holds what the control panels use of it:
// the panel opened first and OpenPanel.
//
// The engine has no animator yet, so a panel is named by its scene object; the "Open" parameter of
// the panel's animator is set here once there is one to set.
#include "engine/core/Forward.h"

namespace Game::UI {

class MenuPanelManager : public Engine::Component {
 public:
  static constexpr const char* AnimKey = "Open";

  // The panel shown first.
  Engine::Ref<Engine::GameObject> FirstOpen;

  // Closes the current panel (deactivating its object) and shows this one; nothing when it is
  // already current. A null panel only closes the current one.
  void OpenPanel(Engine::GameObject* panel);
  Engine::GameObject* GetCurrentPanel() const { return currentPanelAnimator.Get(); }

 private:
  Engine::Ref<Engine::GameObject> currentPanelAnimator;
};

}  // namespace Game::UI
