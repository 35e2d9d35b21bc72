#include "game/weapons/WeaponController.h"

#include "engine/core/GameObject.h"

namespace Game::Weapons {

void WeaponController::Attack() {
  if (CurrentWeapon()) lastAttack = AttackMethod::Attack;
}

void WeaponController::Attack(Character::HitEntity*) {
  if (CurrentWeapon()) lastAttack = AttackMethod::AttackTarget;
}

void WeaponController::Attack(Engine::Vector3) {
  if (CurrentWeapon()) lastAttack = AttackMethod::AttackDirection;
}

bool WeaponController::ActivateWeaponByType(WeaponArchetype archetype) {
  if (Weapons.size() < 2) return false;
  for (const auto& ref : Weapons) {
    Weapon* w = ref.Get();
    if (!w || w->Archetype != archetype) continue;
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w); ranged && ranged->AmmoCount() <= 0) continue;
    currentWeapon = w;
    return true;
  }
  return false;
}

void WeaponController::HideWeapon() {
  if (Weapon* w = CurrentWeapon()) w->gameObject()->SetActive(false);
}

void WeaponController::ShowWeapon() {
  if (Weapon* w = CurrentWeapon()) w->gameObject()->SetActive(true);
}

}  // namespace Game::Weapons
