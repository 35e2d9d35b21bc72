/*
 * Swaps the current panel object, deactivating the old one before activating the new one and
 * remembering it.
 */
#include "game/ui/menus/MenuPanelManager.h"
#include "engine/core/World.h"

namespace Game::UI {

void MenuPanelManager::OpenPanel(Engine::GameObject* panel) {
  if (currentPanelAnimator.Get() == panel) return;
  if (Engine::GameObject* current = currentPanelAnimator.Get()) current->SetActive(false);
  if (panel) panel->SetActive(true);
  currentPanelAnimator = panel;
}

}  // namespace Game::UI
