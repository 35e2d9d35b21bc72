#pragma once
// What kind of harm a hit is, and which particle effect a hit body shows.
#include "game/foundation/serialization/Serializable.h"

namespace Game::Character {

enum class DamageType { Instant = 0, MeleeHit = 1, Bullet = 2, Explosion = 3, Water = 4, Collision = 5, Energy = 6 };

enum class HitEffectType { Blood = 0, Sparks = 1 };

}  // namespace Game::Character

SOLVANE_ENUM(Game::Character::DamageType, "Game.Character.DamageType", Instant, MeleeHit, Bullet, Explosion, Water,
             Collision, Energy);
SOLVANE_ENUM(Game::Character::HitEffectType, "Game.Character.HitEffectType", Blood, Sparks);
