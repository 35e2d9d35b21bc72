/*
 * Numbers the sides and passes their names to the enum registration macro; zero means that an
 * entity belongs to none.
 */
#pragma once
// The sides an entity can belong to.
#include "game/foundation/serialization/Serializable.h"

namespace Game::Character {

enum class Faction {
  NoneFaction = 0,
  Player = 1,
  Civilian = 2,
  Gang = 3,
  Police = 4,
  Military = 5,
  Rednecks = 6,
  Mafia = 7,
  Yakuza = 8,
  Transformer = 9,
  Boss = 10,
};

}  // namespace Game::Character

// A new side must be added to this list as well as to the enum.
SOLVANE_ENUM(Game::Character::Faction, "Game.Character.Faction", NoneFaction, Player, Civilian, Gang, Police, Military,
             Rednecks, Mafia, Yakuza, Transformer, Boss);
