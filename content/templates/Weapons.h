#pragma once
// The demo's hand weapons: the fists, a pistol and a shotgun, with their numbers in one table, and
// the catalogue IDs of their items and of the item that unlocks the universal slot. A gun's model
// and muzzle lie in its frame with the grip at the origin and the barrel along +z; the fists have
// no model.
#include "engine/core/Forward.h"

namespace Content {

inline constexpr const char* kFistsTemplate = "Fists";
inline constexpr const char* kPistolTemplate = "Pistol";
inline constexpr const char* kShotgunTemplate = "Shotgun";

struct WeaponNumbers {
  const char* templateName;
  int itemId;
  float damage;
  float attackDelay;     // seconds between attacks
  float attackDistance;  // 0: as far as the camera sees
  int cartridge;         // rounds; 0 for a melee weapon
  int reserve;
  float fireKick;       // degrees
  float scatterAngle;   // degrees
  float rechargeDelay;  // seconds
  int pellets;          // per shotgun shot
};

inline constexpr WeaponNumbers kFistsNumbers{kFistsTemplate, 1, 10, 0.6f, 1.2f, 0, 0, 0, 0, 0, 0};
inline constexpr WeaponNumbers kPistolNumbers{kPistolTemplate, 2, 25, 0.35f, 0, 12, 48, 1.5f, 1.5f, 1.2f, 0};
inline constexpr WeaponNumbers kShotgunNumbers{kShotgunTemplate, 4, 12, 0.9f, 40, 6, 24, 4, 6, 2, 8};
// Bought, it opens the player's universal weapon slot.
inline constexpr int kUniversalSlotItemId = 3;

void RegisterWeaponTemplates(Engine::World& world);

}  // namespace Content
