/*
 * Keeps a map from controls type to panel and moves the scene from one panel to another. Awake
 * fills the map and opens the starting panel, so switching relies on Awake having run. A switch
 * toggles the panel objects, runs the close and open hooks and passes the new panel's animator
 * object to the menu panel manager.
 */
#include "game/ui/controls/ControlsPanelManager.h"

#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"

namespace Game::UI {

using namespace Engine;

namespace {
using Registry = SceneSingleton<ControlsPanelManager>;
}

ControlsPanelManager& ControlsPanelManager::Instance() {
  // The registry is filled in Awake, so the path lookup serves callers that come before it.
  if (ControlsPanelManager* m = Registry::Find()) return *m;
  GameObject* object = GameObject::Find(kPath);
  ControlsPanelManager* found = object ? object->GetComponent<ControlsPanelManager>() : nullptr;
  if (!found) throw MissingReferenceError(std::string("No ControlsPanelManager at ") + kPath);
  return *found;
}

void ControlsPanelManager::Awake() {
  Registry::Register(this);
  SetUpPanels();
  activePanel = GetControlPanel(GetComponent<MenuPanelManager>());
  activePanel->OnOpen();
}

void ControlsPanelManager::OnDestroy() { Registry::Unregister(this); }

void ControlsPanelManager::SetUpPanels() {
  panels.clear();
  for (ControlPanel* panel : GetComponentsInChildren<ControlPanel>(true)) {
    // The search by ControlPanel also finds sub-panels; listing them could clash with another
    // panel of the same type and throw below.
    if (dynamic_cast<SubPanel*>(panel)) continue;
    if (!panels.emplace(panel->ControlsType, panel).second)
      throw std::invalid_argument("Two control panels of type " +
                                  std::to_string(static_cast<int>(panel->ControlsType)));
  }
}

// Rebuilds the map first, so the answer reflects the present children; a type with no panel throws
// std::out_of_range.
Transform* ControlsPanelManager::GetControlPanel(ControlsType type) {
  SetUpPanels();
  return panels.at(type)->transform();
}

ControlPanel* ControlsPanelManager::GetControlPanel(MenuPanelManager* mpm) {
  GameObject* object = nullptr;
  // Managers may nest; one that leads back to an earlier one would lead round for ever.
  std::set<const MenuPanelManager*> seen;
  // If A opens B and B opens A, the second insert of A fails, the loop ends and the call throws.
  while (mpm && seen.insert(mpm).second) {
    object = mpm->FirstOpen.Get();
    if (!object) break;
    if (auto* panel = object->GetComponent<ControlPanel>()) return panel;
    mpm = object->GetComponent<MenuPanelManager>();
  }
  Log::Warning("Check {0} for a ControlPanel or MenuPanelManager component", object ? object->ToString() : ToString());
  throw std::invalid_argument("Can't find ControlPanel component or MenuPanelManager");
}

void ControlsPanelManager::SwitchPanel(ControlsType type) {
  // Looked up before anything is hidden, so an unknown type throws with the shown panel untouched.
  ControlPanel* next = panels.at(type).Get();
  ControlPanel* current = activePanel.Get();
  // Off comes before on: when both are the same panel, it must end up active.
  if (current) current->gameObject()->SetActive(false);
  if (next) next->gameObject()->SetActive(true);
  if (!next || next == current) return;
  if (current) current->OnClose();
  GameObject* animator = next->GetPanelAnimator();
  if (!panelManager) panelManager = GetComponent<MenuPanelManager>();
  if (animator && panelManager) panelManager->OpenPanel(animator);
  next->OnOpen();
  activePanel = next;
}

// Works for the panel already shown too: SwitchPanel returns early, but the index is still opened
// on it.
void ControlsPanelManager::SwitchSubPanel(ControlsType type, int index) {
  SwitchPanel(type);
  if (auto* sub = dynamic_cast<SubPanelsController*>(activePanel.Get())) sub->OnOpen(index);
}

}  // namespace Game::UI
