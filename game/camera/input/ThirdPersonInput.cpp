/*
 * Fills the input table from the named axes and buttons of the controls layer, one slot after
 * another on each refresh. Look input has two sources, stick first and mouse second, and movement
 * goes through a filter, while the buttons are copied as they are.
 */
#include "game/camera/input/ThirdPersonInput.h"

#include <limits>

#include "game/foundation/utils/CursorLocking.h"
#include "game/ui/controls/Controls.h"

namespace Game::Character::Input {

using Engine::Vector2;
using Game::UI::Controls;

void ThirdPersonInput::UpdateInput(std::span<Input> inputs) {
  Vector2 rotate{Controls::GetAxis("Horizontal_R"), Controls::GetAxis("Vertical_R")};
  SetInput(inputs, InputType::Rotate, rotate);
  // The limit is the smallest positive float, so only a squared length of exactly 0, a stick at
  // rest, lets the mouse overwrite the slot. With the cursor unlocked the zero written above
  // stays.
  if (rotate.SqrMagnitude() < std::numeric_limits<float>::denorm_min() && Utils::CursorLocking::IsLocked)
    SetInput(inputs, InputType::Rotate, Vector2{Controls::GetAxis("Mouse X"), Controls::GetAxis("Mouse Y")});

  SetInput(inputs, InputType::Reset, Controls::GetButton("Reset"));
  padFilter.AddSample({Controls::GetAxis("Horizontal"), Controls::GetAxis("Vertical")});
  SetInput(inputs, InputType::Move, padFilter.GetValue());
  SetInput(inputs, InputType::Aim, Controls::GetButton("Aim"));
  SetInput(inputs, InputType::Fire, Controls::GetButton("Fire"));
  SetInput(inputs, InputType::Crouch, Controls::GetButton("Crouch"));
  SetInput(inputs, InputType::Walk, Controls::GetButton("Walk"));
  SetInput(inputs, InputType::Jump, Controls::GetButton("Jump"));
  SetInput(inputs, InputType::Sprint, Controls::GetButton("Sprint"));
  SetInput(inputs, InputType::MeleeArm, Controls::GetButton("Jab"));
  SetInput(inputs, InputType::MeleeFoot, Controls::GetButton("Cross"));
  SetInput(inputs, InputType::ShootRope, Controls::GetButton("ShootRope"));
  SetInput(inputs, InputType::Fly, Controls::GetButton("Fly"));
  SetInput(inputs, InputType::Action, Controls::GetButton("Action"));
}

}  // namespace Game::Character::Input
