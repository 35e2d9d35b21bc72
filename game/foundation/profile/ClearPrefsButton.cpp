/*
 * Ties a click on its object's button to wiping the preference store; the handler is registered
 * under this component so OnDestroy can remove it.
 */
#include "game/foundation/profile/ClearPrefsButton.h"

#include "engine/ui/Selectable.h"
#include "game/foundation/profile/BaseProfile.h"

void ClearPrefsButton::Click() { BaseProfile::ClearProfile(); }

void ClearPrefsButton::Awake() {
  if (auto* button = GetComponent<Engine::Button>()) button->onClick.Add([this] { Click(); }, this);
}

void ClearPrefsButton::OnDestroy() {
  if (auto* button = GetComponent<Engine::Button>()) button->onClick.RemoveAll(this);
}
