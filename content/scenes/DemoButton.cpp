/*
 * Forwards pointer presses and releases to the current virtual input registry under buttonName,
 * and does nothing while there is no registry.
 */
#include "content/scenes/DemoButton.h"

#include "engine/input/VirtualInput.h"

namespace Content {

using namespace Engine;

void DemoButton::OnPointerDown(PointerEventData&) {
  if (VirtualInput* registry = VirtualInput::Current()) registry->PressButton(buttonName);
}

void DemoButton::OnPointerUp(PointerEventData&) {
  if (VirtualInput* registry = VirtualInput::Current()) registry->ReleaseButton(buttonName);
}

// A button disabled mid-press may get no pointer-up, which would leave the virtual button held.
void DemoButton::OnDisable() {
  if (VirtualInput* registry = VirtualInput::Current()) registry->ReleaseButton(buttonName);
}

}  // namespace Content
