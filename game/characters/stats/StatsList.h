/*
 * Names the upgradable stats and registers those names for lookup at run time. StatsManager turns
 * an enumerator into its member name to load or store a level, so renaming a member cuts it off
 * from the level stored under the old name.
 */
#pragma once
// The player's upgradable stats. Their member names are the stored keys of the stat levels.
#include "game/foundation/serialization/Serializable.h"

namespace Game::Character::Stats {

enum class StatsList {
  // The default of entries and buttons that have been given no stat.
  none = -1,
  Health = 0,
  HealthRegeneration = 1,
  Stamina = 2,
  StaminaRegeneration = 3,
  DrivingMaxSpeed = 4,
  CarAcceleration = 5,
  MeleeWeaponDamage = 6,
  MeleeWeaponAttackSpeed = 7,
  ScatterBullets = 8,
  SpecialWeaponDamage = 9,
  SpecialWeaponStaminaCost = 10,
  SuperFlySpeedMult = 11,
  SuperFlySprintStaminaCost = 12,
  ExplosionDamageMult = 13,
  ExplosionForceMult = 14,
  BulletsDefence = 15,
  EnergyDefence = 16,
  ExplosionsDefence = 17,
  SpecialStat1 = 18,
  SpecialStat2 = 19,
  SpecialStat3 = 20,
  CarHealth = 21,
};

}  // namespace Game::Character::Stats

// Repeats the enumerators above, none included; a stat added to the enum has to be added here too.
SOLVANE_ENUM(Game::Character::Stats::StatsList, "Game.Character.Stats.StatsList", none, Health, HealthRegeneration,
             Stamina, StaminaRegeneration, DrivingMaxSpeed, CarAcceleration, MeleeWeaponDamage, MeleeWeaponAttackSpeed,
             ScatterBullets, SpecialWeaponDamage, SpecialWeaponStaminaCost, SuperFlySpeedMult,
             SuperFlySprintStaminaCost, ExplosionDamageMult, ExplosionForceMult, BulletsDefence, EnergyDefence,
             ExplosionsDefence, SpecialStat1, SpecialStat2, SpecialStat3, CarHealth);
