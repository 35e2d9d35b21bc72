#pragma once
// The scene's table of typed inputs, one slot per InputType. Once per frame, before the camera mode
// runs, the camera manager calls GameUpdate, which hands the table to the active preset (a
// GameInput component on the manager's object). Gameplay reads the slots here and nowhere else.
#include <span>
#include <vector>

#include "engine/core/Forward.h"
#include "game/camera/input/GameInput.h"
#include "game/camera/input/InputTypes.h"

namespace Game::Character::Input {

class InputManager : public Engine::Component {
 public:
  static inline float DoubleClickTimeout = 0.25f;

  // The table exists from the start, disabled, so a read before the manager wakes finds its slot.
  InputManager();

  // The registered manager; else the one under the camera root, made as "CameraInput" when there
  // is none. A manager made that way has no preset and refreshes to neutral inputs.
  static InputManager& Instance();

  bool FilterInput = true;
  ::Game::Character::Input::InputPreset InputPreset = ::Game::Character::Input::InputPreset::ThirdPerson;
  bool MobileInput = false;
  bool isCheck = false;  // the desktop check mode of a development run

  Input& GetInput(InputType type);
  // The slot's value when it is Valid, else the default. InvalidCastError when T is not the slot's
  // type (bool for the buttons, Vector2 for Move, Rotate and Pan, float for Zoom, Vector3 for
  // WaypointPos).
  template <class T>
  T GetInput(InputType type, T defaultValue) {
    RequireSlotType<T>(type);
    const Input& slot = GetInput(type);
    if (!slot.Valid) return defaultValue;
    if (const T* v = std::get_if<T>(&slot.Value)) return *v;
    return defaultValue;
  }
  std::span<Input> GetInputArray() { return inputs; }
  GameInput* GetInputPresetCurrent() const { return currInput.Get(); }
  const std::vector<Engine::Ref<GameInput>>& Presets() const { return GameInputs; }

  // The first attached preset of that kind becomes current; none of that kind changes nothing.
  void SetInputPreset(::Game::Character::Input::InputPreset preset);
  void EnableInputGroup(InputGroup group, bool status);
  void ResetInputArray();
  // The per-frame refresh.
  void GameUpdate();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void MakeSlots();

  std::vector<Input> inputs;
  std::vector<Engine::Ref<GameInput>> GameInputs;
  Engine::Ref<GameInput> currInput;
};

}  // namespace Game::Character::Input
