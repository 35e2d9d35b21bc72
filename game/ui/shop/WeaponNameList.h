#pragma once
// The weapons' names: weapons carry them, analytics event names are built from them, and older
// versions of the game stored a bought-weapon flag under each.
#include "game/foundation/serialization/Serializable.h"

namespace Game::Shop {

enum class WeaponNameList {
  SuperKick = -11,
  Ability = -10,
  Any = -2,
  None = -1,
  Fists = 0,
  Baton = 1,
  Bat = 2,
  SmallKnife = 3,
  Crowbar = 4,
  GolfClub = 5,
  Knife = 6,
  Axe = 7,
  Glock = 8,
  Magnum = 9,
  DesertEagle = 10,
  Ak74 = 11,
  M4A1 = 12,
  PKM = 13,
  Shotgun = 14,
  ShortShotgun = 15,
  SPAS = 16,
  Uzi = 17,
  Launcher = 18,
  Blaster = 19,
  Lasergun = 20,
  Railgun = 21,
  FLASH = 22,
  RPG = 23,
  Minigun = 24,
  PlasmaBlades = 25,
};

}  // namespace Game::Shop

SOLVANE_ENUM(Game::Shop::WeaponNameList, "Game.Shop.WeaponNameList", SuperKick, Ability, Any, None, Fists, Baton, Bat,
             SmallKnife, Crowbar, GolfClub, Knife, Axe, Glock, Magnum, DesertEagle, Ak74, M4A1, PKM, Shotgun,
             ShortShotgun, SPAS, Uzi, Launcher, Blaster, Lasergun, Railgun, FLASH, RPG, Minigun, PlasmaBlades);
