#pragma once
// Stand-ins until ammunition lands: the player's shared stock of one ammunition type, and the
// manager that hands it out. The manager has no containers yet, so every gun keeps its own reserve.
#include "game/weapons/Weapon.h"

namespace Game::Weapons {

class JointAmmoContainer {
 public:
  AmmoTypes AmmoType = AmmoTypes::None;
  int AmmoCount = 0;
  int saves = 0;

  int GetAmmoCount() const { return AmmoCount; }
  void ChangeAmmo(int amount) { AmmoCount += amount; }
  void SetAmmo(int amount) { AmmoCount = amount; }
  // Stand-in: counts the saves the stock will make.
  void SaveAmmo() { ++saves; }
};

class AmmoManager {
 public:
  // The container of that type; none until ammunition lands.
  static JointAmmoContainer* GetContainer(AmmoTypes) { return nullptr; }
};

}  // namespace Game::Weapons
