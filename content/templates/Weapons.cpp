#include "content/templates/Weapons.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/weapons/Weapon.h"

namespace Content {

using namespace Engine;
using namespace Game::Weapons;

namespace {
void Apply(Weapon& w, const WeaponNumbers& n) {
  w.Name = n.templateName;
  w.Damage = n.damage;
  w.AttackDelay = n.attackDelay;
  w.AttackDistance = n.attackDistance;
}
}  // namespace

void RegisterWeaponTemplates(World& world) {
  world.RegisterTemplate(kFistsTemplate, [] {
    auto* go = GameObject::Create(kFistsTemplate);
    auto* fists = go->AddComponent<MeleeWeapon>();
    Apply(*fists, kFistsNumbers);
    fists->Type = WeaponTypes::None;
    fists->WeaponNameInList = Game::Shop::WeaponNameList::Fists;
    fists->WeaponDamageType = Game::Character::DamageType::MeleeHit;
    return go;
  });
  world.RegisterTemplate(kPistolTemplate, [] {
    auto* go = GameObject::Create(kPistolTemplate);
    auto* pistol = go->AddComponent<RangedWeapon>();
    Apply(*pistol, kPistolNumbers);
    pistol->Type = WeaponTypes::Pistol;
    pistol->WeaponNameInList = Game::Shop::WeaponNameList::Glock;
    pistol->RangedWeaponType = RangedWeaponType::Pistol;
    pistol->cartridgeCapacity = kPistolNumbers.cartridge;
    pistol->ammoInCartridge = kPistolNumbers.cartridge;
    pistol->ammoCount = kPistolNumbers.reserve;
    pistol->FireKickPower = kPistolNumbers.fireKick;
    auto* muzzle = GameObject::Create("Muzzle", go->transform());
    muzzle->transform()->SetLocalPosition({0, 0.05f, 0.2f});
    pistol->Muzzle = muzzle;
    return go;
  });
}

}  // namespace Content
