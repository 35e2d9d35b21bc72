#pragma once
// The typed inputs: one slot per InputType, each with a fixed value type.
#include <stdexcept>
#include <string>
#include <variant>

#include "engine/core/math/Vector.h"

namespace Game::Character::Input {

enum class InputType {
  Pan = 0,
  Zoom,
  Rotate,
  Move,
  Reset,
  Aim,
  Fire,
  Crouch,
  Walk,
  Sprint,
  Jump,
  Die,
  WaypointPos,
  ShootRope,
  MeleeArm,
  MeleeFoot,
  Fly,
  Action,
  InputLast
};
inline constexpr int kInputSlots = static_cast<int>(InputType::InputLast) + 1;

// CameraMove: Pan to Aim; Character: Fire to Action; All: every slot.
enum class InputGroup { CameraMove = 0, Character = 1, All = 2, None = 3 };

enum class InputPreset { ThirdPerson = 0, RTS = 1, RPG = 2, Orbit = 3, FPS = 4, Custom = 5 };

enum class MoveMethod { Waypoint = 0, Stick = 1 };
enum class MousePanRotDirection { Horizontal_R = 1, Horizontal_L = -1, Vertical_U = 2, Vertical_D = -2 };

// Empty until written.
using InputValue = std::variant<std::monostate, bool, float, Engine::Vector2, Engine::Vector3>;

// Reading or writing a slot as a type other than its own: a programming error.
class InvalidCastError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The value type of each slot: bool for the buttons, float for Zoom, 2-D vectors for Pan, Rotate and
// Move, a 3-D point for WaypointPos, nothing for InputLast.
template <class T>
bool IsSlotType(InputType type) {
  switch (type) {
    case InputType::Pan:
    case InputType::Rotate:
    case InputType::Move:
      return std::is_same_v<T, Engine::Vector2>;
    case InputType::Zoom:
      return std::is_same_v<T, float>;
    case InputType::WaypointPos:
      return std::is_same_v<T, Engine::Vector3>;
    case InputType::InputLast:
      return false;
    default:
      return std::is_same_v<T, bool>;
  }
}

std::string InputTypeName(InputType type);

template <class T>
void RequireSlotType(InputType type) {
  if (!IsSlotType<T>(type)) throw InvalidCastError("Invalid cast of input " + InputTypeName(type));
}

// One slot of the table.
struct Input {
  bool Valid = false;  // written since the last reset
  InputType Type = InputType::Pan;
  InputValue Value;
  bool Enabled = false;  // writes are accepted
};

}  // namespace Game::Character::Input
