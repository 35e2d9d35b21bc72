/*
 * Owns the table of typed input slots and lets one preset at a time fill it. Awake builds the
 * table, collects the presets on the object, selects one and enables every slot; GameUpdate then
 * clears the slots if the preset asks for it and has the preset write them. A slot's index is its
 * InputType value, which GetInput and the group ranges rely on.
 */
#include "game/camera/input/InputManager.h"

#include "game/camera/CameraInstance.h"

namespace Game::Character::Input {

namespace {

Engine::Ref<InputManager> instance;

// The first and last slot of a group; an empty range for None.
std::pair<int, int> GroupSlots(InputGroup group) {
  switch (group) {
    case InputGroup::CameraMove:
      return {static_cast<int>(InputType::Pan), static_cast<int>(InputType::Aim)};
    case InputGroup::Character:
      return {static_cast<int>(InputType::Fire), static_cast<int>(InputType::Action)};
    case InputGroup::All:
      return {0, kInputSlots - 1};
    default:
      return {0, -1};
  }
}

}  // namespace

// Makes a manager on first use when none is registered, so callers always get a reference.
InputManager& InputManager::Instance() {
  if (InputManager* m = instance.Get()) return *m;
  InputManager* m = CameraInstance::CreateInstance<InputManager>("CameraInput");
  instance = m;
  return *m;
}

InputManager::InputManager() { MakeSlots(); }

void InputManager::MakeSlots() {
  inputs.assign(kInputSlots, Input{});
  for (int i = 0; i < kInputSlots; ++i) inputs[static_cast<std::size_t>(i)].Type = static_cast<InputType>(i);
}

void InputManager::Awake() {
  instance = this;
  MakeSlots();
  GameInputs.clear();
  // Presets are gathered just here; one added to the object later is not found by SetInputPreset.
  for (GameInput* preset : GetComponents<GameInput>()) GameInputs.emplace_back(preset);
  SetInputPreset(this->InputPreset);
  // Must follow MakeSlots, which replaces every slot along with its Enabled flag.
  EnableInputGroup(InputGroup::All, true);
}

void InputManager::Start() {
  // The engine has no editor, so every run is a normal one: touch play with the device's preset.
  constexpr bool developmentRun = false;
  // With isCheck set neither branch runs, and the preset chosen in Awake stays.
  if (!developmentRun && !isCheck) {
    MobileInput = true;
    SetInputPreset(::Game::Character::Input::InputPreset::ThirdPerson);
  } else if (developmentRun && isCheck) {
    MobileInput = false;
    SetInputPreset(::Game::Character::Input::InputPreset::FPS);
  }
}

void InputManager::OnDestroy() {
  // Leaves the reference alone when another manager has since taken it over.
  if (instance.Raw() == this) instance.Reset();
}

Input& InputManager::GetInput(InputType type) { return inputs.at(static_cast<std::size_t>(type)); }

// When no preset of that type is on the object, both the current preset and the InputPreset field
// keep their values.
void InputManager::SetInputPreset(::Game::Character::Input::InputPreset preset) {
  for (const auto& ref : GameInputs) {
    GameInput* candidate = ref.Get();
    if (candidate && candidate->PresetType() == preset) {
      currInput = candidate;
      this->InputPreset = preset;
      return;
    }
  }
}

void InputManager::EnableInputGroup(InputGroup group, bool status) {
  auto [first, last] = GroupSlots(group);
  for (int i = first; i <= last && i < static_cast<int>(inputs.size()); ++i)
    inputs[static_cast<std::size_t>(i)].Enabled = status;
}

void InputManager::ResetInputArray() {
  // Clears just the flag; the old Value stays in the slot, so readers must check Valid.
  for (Input& slot : inputs) slot.Valid = false;
}

void InputManager::GameUpdate() {
  GameInput* preset = currInput.Get();
  // Without a preset nothing writes the table: every slot reads as not given, rather than the
  // refresh failing every frame.
  if (!preset) {
    ResetInputArray();
    return;
  }
  if (preset->ResetInputArray) ResetInputArray();
  // Assigning the InputPreset field is enough to switch presets, as the mismatch is picked up
  // here. If no match exists, the old preset goes on filling the table and the search repeats next
  // frame.
  if (preset->PresetType() != this->InputPreset) {
    SetInputPreset(this->InputPreset);
    preset = currInput.Get();
  }
  preset->UpdateInput(inputs);
}

}  // namespace Game::Character::Input
