#pragma once
// Owns the control panels under the controls canvas and shows one of them at a time, through the
// menu panel manager on the same object.
#include <map>

#include "engine/core/Forward.h"
#include "engine/core/Singleton.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/menus/MenuPanelManager.h"

namespace Game::UI {

class ControlsPanelManager : public Engine::Component {
 public:
  static constexpr const char* kPath = "UI/Canvas/Game/Controls";

  // The registered manager, else the one on the object at kPath; MissingReferenceError when there
  // is neither.
  static ControlsPanelManager& Instance();

  // Hides the shown panel and shows the type's; std::out_of_range for a type with no panel. Asking
  // for the shown panel again switches its object off and on, without its close and open hooks.
  void SwitchPanel(ControlsType type);
  // SwitchPanel, then the sub-panel of the index when the shown panel has sub-panels.
  void SwitchSubPanel(ControlsType type, int index);
  // Lists the panels among the children (inactive ones too, sub-panels not) by type;
  // std::invalid_argument when two share a type.
  void SetUpPanels();
  Engine::Transform* GetControlPanel(ControlsType type);
  // The panel the menu panel manager opens first, following nested managers; std::invalid_argument
  // "Can't find ControlPanel component or MenuPanelManager" when there is none.
  ControlPanel* GetControlPanel(MenuPanelManager* mpm);

  ControlPanel* ActivePanel() const { return activePanel.Get(); }
  const std::map<ControlsType, Engine::Ref<ControlPanel>>& Panels() const { return panels; }

  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Ref<ControlPanel> activePanel;
  std::map<ControlsType, Engine::Ref<ControlPanel>> panels;
  Engine::Ref<MenuPanelManager> panelManager;
};

}  // namespace Game::UI
