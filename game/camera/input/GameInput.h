#pragma once
// Input presets: components on the input manager's object that fill the typed-input table each frame.
#include <span>

#include "engine/core/Forward.h"
#include "game/camera/input/InputFilter.h"
#include "game/camera/input/InputTypes.h"

namespace Game::Character::Input {

class GameInput : public Engine::Component {
 public:
  InputFilter mouseFilter{10, 0.5f};  // pointer smoothing
  InputFilter padFilter{10, 0.6f};    // move-stick smoothing
  float doubleClickTimeout = 0;
  // Clear every slot's Valid flag before each refresh, so an input that stops being written reads
  // as invalid from the next frame on.
  bool ResetInputArray = false;

  virtual InputPreset PresetType() const = 0;
  void Awake() override;
  virtual void UpdateInput(std::span<Input> inputs) = 0;

  // Stores the value in an enabled slot and marks it Valid; a disabled slot is left alone.
  // InvalidCastError when T is not the slot's type.
  template <class T>
  static void SetInput(std::span<Input> inputs, InputType type, T value) {
    RequireSlotType<T>(type);
    Input& slot = inputs[static_cast<std::size_t>(type)];
    if (!slot.Enabled) return;
    slot.Value = value;
    slot.Valid = true;
  }
};

}  // namespace Game::Character::Input
