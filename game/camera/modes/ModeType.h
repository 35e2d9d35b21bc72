#pragma once
// The kinds of camera mode the manager keeps, one mode each.
#include "game/foundation/serialization/Serializable.h"

namespace Game::Character::Modes {

enum class Type {
  ThirdPerson = 0,
  ThirdPersonVehicle = 1,
  RTS = 2,
  RPG = 3,
  LookAt = 4,
  Orbit = 5,
  Dead = 6,
  FPS = 7,
  Debug = 8,
  None = 9,
  Shop = 10,
  Fly = 11,
  ThirdPersonBig = 12,
};

}  // namespace Game::Character::Modes

SOLVANE_ENUM(Game::Character::Modes::Type, "Game.Character.Modes.Type", ThirdPerson, ThirdPersonVehicle, RTS, RPG,
             LookAt, Orbit, Dead, FPS, Debug, None, Shop, Fly, ThirdPersonBig);
