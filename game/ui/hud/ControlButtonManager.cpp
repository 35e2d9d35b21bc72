#include "game/ui/hud/ControlButtonManager.h"

namespace Game::UI {

void ControlButtonManager::SetAxis(float value) {
  if (VirtualAxis) VirtualAxis->Update(value);
}

void ControlButtonManager::OnEnable() {
  if (auto* registry = Engine::VirtualInput::Current()) VirtualAxis = registry->CreateAxis(AxisName);
}

void ControlButtonManager::OnDisable() {
  // Only our own axis: a refused duplicate must not take the other owner's axis away.
  if (VirtualAxis && VirtualAxis->IsRegistered())
    if (auto* registry = Engine::VirtualInput::Current()) registry->RemoveAxis(VirtualAxis->Name());
  if (VirtualAxis) VirtualAxis->Update(0);
}

}  // namespace Game::UI
