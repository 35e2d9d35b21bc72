#pragma once
// The on-screen control panels. A panel is a UI object whose open and close hooks switch its own
// sticks, pads and buttons on and off; the panel manager shows one panel at a time.
#include <vector>

#include "engine/core/Forward.h"
#include "game/ui/controls/ControlsType.h"

namespace Game::UI {

class ControlPanel : public Engine::Component {
 public:
  // The key of the panel in the manager's table.
  Game::UI::ControlsType ControlsType = Game::UI::ControlsType::None;

  Game::UI::ControlsType GetPanelType() const { return ControlsType; }
  // What the menu panel manager opens for this panel (see MenuPanelManager), fetched from the
  // panel's own object and logged as "panel:object".
  Engine::GameObject* GetPanelAnimator();

  virtual void OnOpen() {}
  virtual void OnClose() {}

 protected:
  // Switches a control component; a missing one is skipped.
  static void Switch(const Engine::Ref<Engine::Component>& control, bool on);
  static void Show(const Engine::Ref<Engine::GameObject>& object, bool on);

 private:
  Engine::Ref<Engine::GameObject> panelAnimator;
};

// A panel that is part of a SubPanelsController; the manager does not list it.
class SubPanel : public ControlPanel {};

// A panel made of sub-panels, one shown at a time (the character's on-foot and flying controls).
class SubPanelsController : public ControlPanel {
 public:
  std::vector<Engine::Ref<Engine::GameObject>> ControlPanels;
  int currentPanelIndex = 0;

  // Shows sub-panel i in place of the current one; the current index, and indexes outside the
  // list, change nothing.
  void OnOpen(int index);
  void OnOpen() override {}
  void OnOpen(Game::UI::ControlsType) {}
  // Calls the open or close hook of the panel on the object, if it has one.
  static void CheckControlPanel(Engine::GameObject* object, bool open);
};

}  // namespace Game::UI
