#pragma once
// The preset of the game on the device: the typed inputs from the on-screen controls' named axes
// and buttons.
#include "game/camera/input/GameInput.h"

namespace Game::Character::Input {

class ThirdPersonInput : public GameInput {
 public:
  InputPreset PresetType() const override { return InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input> inputs) override;
};

}  // namespace Game::Character::Input
