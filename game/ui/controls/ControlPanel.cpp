/*
 * Holds the shared helpers of control panels and the switching between sub-panels. Opening a
 * sub-panel hides the current object and runs its close hook, then shows the next one and runs its
 * open hook.
 */
#include "game/ui/controls/ControlPanel.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::UI {

using namespace Engine;

GameObject* ControlPanel::GetPanelAnimator() {
  panelAnimator = gameObject();
  Log::Info("{0}:{1}", Name(), panelAnimator->Name());
  return panelAnimator.Get();
}

void ControlPanel::Switch(const Ref<Component>& control, bool on) {
  if (Component* c = control.Get()) c->SetEnabled(on);
}

void ControlPanel::Show(const Ref<GameObject>& object, bool on) {
  if (GameObject* go = object.Get()) go->SetActive(on);
}

void SubPanelsController::OnOpen(int index) {
  const int count = static_cast<int>(ControlPanels.size());
  // A negative index is as far outside the list as one past its end.
  if (index == currentPanelIndex || index < 0 || index >= count) return;
  // The index and the list are both public, so the old index is checked again before use.
  if (currentPanelIndex >= 0 && currentPanelIndex < count) {
    GameObject* current = ControlPanels[static_cast<std::size_t>(currentPanelIndex)].Get();
    if (current) current->SetActive(false);
    // The hook runs after SetActive, so a closing panel's object has already been switched off.
    CheckControlPanel(current, false);
  }
  GameObject* next = ControlPanels[static_cast<std::size_t>(index)].Get();
  if (next) next->SetActive(true);
  CheckControlPanel(next, true);
  // Recorded even when the slot's object is gone, so the next switch starts from here.
  currentPanelIndex = index;
}

void SubPanelsController::CheckControlPanel(GameObject* object, bool open) {
  if (!object) return;
  if (auto* panel = object->GetComponent<ControlPanel>()) {
    if (open)
      panel->OnOpen();
    else
      panel->OnClose();
  }
}

}  // namespace Game::UI
