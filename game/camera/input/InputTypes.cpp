/*
 * Turns an input type into the name that cast errors show; a value outside the table comes out as
 * its number, so 40 gives "40".
 */
#include "game/camera/input/InputTypes.h"

namespace Game::Character::Input {

std::string InputTypeName(InputType type) {
  static const char* const kNames[] = {
      "Pan",  "Zoom", "Rotate",      "Move",      "Reset",    "Aim",       "Fire", "Crouch", "Walk",     "Sprint",
      "Jump", "Die",  "WaypointPos", "ShootRope", "MeleeArm", "MeleeFoot", "Fly",  "Action", "InputLast"};
  const int i = static_cast<int>(type);
  return i >= 0 && i < kInputSlots ? kNames[i] : std::to_string(i);
}

}  // namespace Game::Character::Input
