#pragma once
// Stand-in until the driver's own status lands: the HitEntity of whoever sits in a vehicle.
#include "game/characters/damage/HitEntity.h"

namespace Game::Vehicle {

class DriverStatus : public Character::HitEntity {};

}  // namespace Game::Vehicle
