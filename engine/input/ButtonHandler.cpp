/*
 * Forwards presses to the current VirtualInput and records each held name once in pressed_, which
 * OnDisable drains.
 */
#include "engine/input/ButtonHandler.h"

#include <algorithm>

#include "engine/input/VirtualInput.h"

namespace Engine {

void ButtonHandler::SetDownState(std::string_view name) {
  if (name.empty()) return;
  auto* input = VirtualInput::Current();
  if (!input) return;
  input->PressButton(name);
  if (std::find(pressed_.begin(), pressed_.end(), name) == pressed_.end()) pressed_.emplace_back(name);
}

void ButtonHandler::SetUpState(std::string_view name) {
  if (auto* input = VirtualInput::Current()) input->ReleaseButton(name);
  std::erase(pressed_, std::string(name));
}

void ButtonHandler::OnDisable() {
  // Taking the list first leaves pressed_ empty even when there is no current input to release the
  // buttons on.
  auto names = std::move(pressed_);
  pressed_.clear();
  if (auto* input = VirtualInput::Current())
    for (const auto& n : names) input->ReleaseButton(n);
}

}  // namespace Engine
